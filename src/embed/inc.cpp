#include "inc.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "asset.hpp"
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

bool same_moment(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

int make_inc(const char* input, const char* output, bool keep_record, const inc_hooks& hooks) {
    if (const int status = refuse_odd_path(input); status != 0) return status;
    if (const int status = refuse_odd_path(output); status != 0) return status;
    const std::int64_t started = now_ns();
    const std::string record = record_path(output);
    const std::string key = std::string("inc\t") + output;

    // Nothing to do where the file is as the record says and OUTPUT is there.
    struct stat st {};
    if (keep_record) {
        step_record kept;
        if (read_record(record, kept) && kept.key == key && kept.files.size() == 1 && kept.files[0].path == input &&
            ::stat(input, &st) == 0 && S_ISREG(st.st_mode) && seen_of(st) == kept.files[0].seen &&
            ::stat(output, &st) == 0 && S_ISREG(st.st_mode))
            return 0;
    }

    // A directory opens fine but has no bytes to give; a pipe has.
    int in = -1;
    if (const int status = open_input(input, output, true, in, st); status != 0) {
        ::unlink(record.c_str());
        return status;
    }
    const std::string folder = folder_of(output);
    staged_file staged;
    int error = make_directories(folder);
    if (error != 0) {
        ::close(in);
        return fail(output, "its directory cannot be made", error);
    }

    // Stage: the text goes to a name of this run's own beside OUTPUT, from
    // one read that saw the file unchanged from start to end (a pipe gives
    // its bytes once, and is taken as it comes).
    const bool regular = S_ISREG(st.st_mode);
    const std::unique_ptr<dump_buffers> buffers(new dump_buffers);
    const char* why = nullptr;
    struct stat after {};
    for (int attempt = 0;; ++attempt) {
        struct stat before {};
        if (::fstat(in, &before) != 0 || (regular && ::lseek(in, 0, SEEK_SET) != 0)) {
            error = errno;
            why = "reading it failed";
            break;
        }
        if ((error = stage_in(folder, staged)) != 0) {
            ::close(in);
            return fail(output, "it cannot be written", error);
        }
        // Format: the tool's loop, then the newline that ends the file.
        const dump_result result = dump(in, staged.fd, dump_limit(in, before), *buffers, *hooks.io);
        if (result == dump_result::read_failed) why = "reading it failed (an I/O error)";
        if (result == dump_result::write_failed ||
            (why == nullptr && (error = write_all(staged.fd, "\n", *hooks.io)) != 0))
            why = "writing the output failed (is the disk full?)";
        if (const int closed = close_checked(staged.fd); why == nullptr && closed != 0) {
            error = closed;
            why = "writing the output failed (is the disk full?)";
        }
        if (why != nullptr) break;
        if (hooks.after_read != nullptr) hooks.after_read(hooks.context, attempt);
        if (::fstat(in, &after) != 0) {
            error = errno;
            why = "reading it failed";
            break;
        }
        if (!regular || (before.st_size == after.st_size && same_moment(before.st_mtim, after.st_mtim) &&
                         same_moment(before.st_ctim, after.st_ctim)))
            break;
        ::unlink(staged.path.c_str());
        staged.path.clear();
        if (attempt + 1 == asset_reads) {
            ::close(in);
            char reason[160];
            (void)std::snprintf(reason, sizeof reason,
                                "it changed while it was read, %d times over; let what writes it finish, then build "
                                "again",
                                asset_reads);
            ::unlink(record.c_str());
            return fail(input, reason);
        }
    }
    ::close(in);

    // Publish, only where the bytes change, with the record, one run at a
    // time; or leave nothing behind.
    if (why == nullptr) {
        const folder_lock lock(folder);
        if (same_bytes(staged.path, output)) {
            ::unlink(staged.path.c_str());
        } else if (::rename(staged.path.c_str(), output) != 0) {
            error = errno;
            why = "writing the output failed";
        }
        if (why == nullptr && keep_record) {
            if (!regular) {
                ::unlink(record.c_str());
            } else if (const int e = write_record(record, {key, {{input, as_kept(seen_of(after), started), 0, "-"}}});
                       e != 0) {
                return fail(output, "its record cannot be written", e);
            }
        }
        if (why == nullptr) return 0;
    }
    if (!staged.path.empty()) ::unlink(staged.path.c_str());
    ::unlink(output);
    ::unlink(record.c_str());
    return fail(input, why, error);
}

int embed_inc(const char* input, const char* output, const inc_hooks& hooks) {
    return make_inc(input, output, true, hooks);
}

}  // namespace hexarray::embed
