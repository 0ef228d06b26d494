// hexarray FILE: writes the bytes of FILE to standard output as the element
// list of a C array initializer. It prints nothing else, ever; the exit status
// is the whole report.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "stream.hpp"

// With a 32-bit off_t (a 32-bit build without _FILE_OFFSET_BITS=64) open()
// fails on every file from 2 GiB on; no build may lose the define.
static_assert(sizeof(off_t) == 8, "build with -D_FILE_OFFSET_BITS=64");

namespace {

enum exit_code : int {
    success = 0,
    usage_error = -1,   // 255
    open_failed = -2,   // 254
    read_failed = -3,   // 253
    write_failed = -4,  // 252
};

hexarray::dump_buffers buffers;

}  // namespace

// The size of the open file `fd` as its end offset, -1 where it has none
// (a pipe, most /proc files). The file position is left where it was.
std::int64_t fsize(int fd) {
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return -1;
    const off_t end = lseek(fd, 0, SEEK_END);
    // Without the old position restored the dump would start at the end.
    if (lseek(fd, here, SEEK_SET) != here || end < 0) return -1;
    return end;
}

int main(int argc, char** argv) {
    if (argc != 2) return usage_error;

    int fd;
    do {
        fd = open(argv[1], O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return open_failed;

    // A directory opens fine but has no bytes to give.
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return open_failed;
    }

    // Some inputs cannot tell their size up front (pipes report -1, /proc
    // files 0): read those to the end. A known size bounds the dump, so a
    // file that grows meanwhile, even into our own output, still ends.
    const std::int64_t size = fsize(fd);
    const std::uint64_t limit = size > 0 ? static_cast<std::uint64_t>(size) : hexarray::until_end;

    const hexarray::dump_result result = hexarray::dump(fd, STDOUT_FILENO, limit, buffers);
    close(fd);

    switch (result) {
        case hexarray::dump_result::ok: return success;
        case hexarray::dump_result::read_failed: return read_failed;
        case hexarray::dump_result::write_failed: return write_failed;
    }
    return write_failed;
}
