#include "stream.hpp"

#include <cerrno>

namespace hexarray {
namespace {

// Blocks until `fd` is ready for `events`; false when poll itself fails.
bool wait_ready(const io_calls& io, int fd, short events) noexcept {
    pollfd p{fd, events, 0};
    for (;;) {
        if (io.poll(&p, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

// A pipe of the default 64 KiB takes each block of text in many pieces,
// waking the reader for each; a larger pipe halves the cost of a pipeline.
// Best effort, and never shrinks a pipe someone made larger.
void grow_pipe(const io_calls& io, int fd) noexcept {
    constexpr int wanted = 1 << 20;
    const int now = io.fcntl(fd, F_GETPIPE_SZ, 0);  // fails on anything but a pipe
    if (now >= 0 && now < wanted) (void)io.fcntl(fd, F_SETPIPE_SZ, wanted);
}

bool is_would_block(int err) noexcept { return err == EAGAIN || err == EWOULDBLOCK; }

// Writes all of buf; false on a failure that more tries cannot mend.
bool write_all(const io_calls& io, int fd, const char* buf, std::size_t count) noexcept {
    while (count > 0) {
        const ssize_t n = io.write(fd, buf, count);
        if (n > 0) {
            buf += n;
            count -= static_cast<std::size_t>(n);
        } else if (n == 0) {
            // write(2) makes no progress only when the device is full.
            errno = ENOSPC;
            return false;
        } else if (errno == EINTR) {
            continue;
        } else if (!is_would_block(errno) || !wait_ready(io, fd, POLLOUT)) {
            return false;
        }
    }
    return true;
}

// One read of up to `count` bytes: the count read, 0 at the end, -1 on failure.
ssize_t read_some(const io_calls& io, int fd, std::uint8_t* buf, std::size_t count) noexcept {
    for (;;) {
        const ssize_t n = io.read(fd, buf, count);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (!is_would_block(errno) || !wait_ready(io, fd, POLLIN)) return -1;
    }
}

}  // namespace

dump_result dump(int in_fd, int out_fd, std::uint64_t limit, dump_buffers& buffers, const io_calls& io) noexcept {
    grow_pipe(io, out_fd);
    const std::size_t block = block_size_for(limit);
    std::uint64_t pos = 0;
    while (pos < limit) {
        const std::uint64_t left = limit - pos;
        const std::size_t want = left < block ? static_cast<std::size_t>(left) : block;
        const ssize_t got = read_some(io, in_fd, buffers.in, want);
        if (got < 0) return dump_result::read_failed;
        if (got == 0) break;
        const auto n = static_cast<std::size_t>(got);
        const std::size_t text = format({buffers.in, n}, pos, buffers.out);
        if (!write_all(io, out_fd, buffers.out, text)) return dump_result::write_failed;
        pos += n;
    }
    return dump_result::ok;
}

}  // namespace hexarray
