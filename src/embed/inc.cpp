#include "inc.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "files.hpp"
#include "stream.hpp"

namespace hexarray::embed {
namespace {

// How many bytes to dump: the file's size where it has one, so a file that
// grows meanwhile still ends; else (a pipe, a /proc file) to its end, as the
// hexarray tool does.
std::uint64_t dump_limit(int fd, const struct stat& st) {
    if (S_ISREG(st.st_mode) && st.st_size > 0) return static_cast<std::uint64_t>(st.st_size);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end > 0 && ::lseek(fd, 0, SEEK_SET) == 0) return static_cast<std::uint64_t>(end);
    return until_end;
}

}  // namespace

int embed_inc(const char* input, const char* output, const io_calls& io) {
    if (const int status = refuse_odd_path(input); status != 0) return status;
    if (const int status = refuse_odd_path(output); status != 0) return status;

    // A directory opens fine but has no bytes to give; a pipe has.
    int in = -1;
    struct stat st {};
    if (const int status = open_input(input, output, true, in, st); status != 0) return status;

    // Stage: the text goes to a name of this run's own beside OUTPUT.
    const std::string folder = folder_of(output);
    staged_file staged;
    int error = make_directories(folder);
    if (error != 0) {
        ::close(in);
        return fail(output, "its directory cannot be made", error);
    }
    if ((error = stage_in(folder, staged)) != 0) {
        ::close(in);
        return fail(output, "it cannot be written", error);
    }

    // Format: the tool's loop, then the newline that ends the file.
    const std::unique_ptr<dump_buffers> buffers(new dump_buffers);
    const dump_result result = dump(in, staged.fd, dump_limit(in, st), *buffers, io);
    ::close(in);
    const char* why = nullptr;
    if (result == dump_result::read_failed) why = "reading it failed (an I/O error)";
    if (result == dump_result::write_failed || (why == nullptr && (error = write_all(staged.fd, "\n", io)) != 0))
        why = "writing the output failed (is the disk full?)";
    if (const int closed = close_checked(staged.fd); why == nullptr && closed != 0) {
        error = closed;
        why = "writing the output failed (is the disk full?)";
    }

    // Publish, or leave nothing behind.
    if (why == nullptr && ::rename(staged.path.c_str(), output) != 0) {
        error = errno;
        why = "writing the output failed";
    }
    if (why == nullptr) return 0;
    ::unlink(staged.path.c_str());
    ::unlink(output);
    return fail(input, why, error);
}

}  // namespace hexarray::embed
