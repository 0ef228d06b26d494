// A scripted stand-in for read(2), write(2), poll(2) and fcntl(2), for driving
// the copy loop through faults.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "stream.hpp"

namespace hexarray::testing {

// What a fake read or write does on one call: hand over at most `limit`
// bytes, or fail with `error`.
struct step {
    std::size_t limit = SIZE_MAX;
    int error = 0;
};
inline step up_to(std::size_t n) { return {n, 0}; }
inline step fail(int error) { return {0, error}; }

// Scripted source and sink. Once a script runs out, every call succeeds in full.
struct fake_io {
    std::vector<std::uint8_t> source;
    std::size_t read_pos = 0;
    std::deque<step> reads, writes;
    bool repeat_last_write = false;  // keep applying the last write step forever
    std::deque<int> polls;           // each poll: 0 for ready, or the error it fails with
    std::string sink;
    std::vector<short> polled;

    // The output, descriptor `pipe_fd`, as a pipe of `pipe_size` bytes, or no
    // pipe where that is negative; growing it fails with `grow_error` unless 0.
    static constexpr int pipe_fd = 4;
    int pipe_size = -1;
    int grow_error = 0;
    std::vector<int> grown_to;  // each F_SETPIPE_SZ's size

    // A source without end, for runs too long to hold: every read hands over
    // all it is asked for and leaves the buffer as it was. Past
    // `endless_cap` bytes reads fail, so a loop that misses its limit ends.
    bool endless = false;
    std::uint64_t endless_cap = 0;
    std::uint64_t endless_read = 0;
    // A sink that only counts, for the same runs.
    bool count_only = false;
    std::uint64_t written = 0;

    // The fault that should end the run: a read or write error other than
    // EINTR and EAGAIN, a write that makes no progress, or a poll failing
    // with anything but EINTR.
    enum class fault { none, read, write } injected = fault::none;

    bool ended_early = false;  // a read step reported the end before the source ran out

    static inline fake_io* current = nullptr;

    // Points the fake calls at one fake_io for the guard's lifetime.
    class use {
    public:
        explicit use(fake_io& io) { current = &io; }
        ~use() { current = nullptr; }
        use(const use&) = delete;
        use& operator=(const use&) = delete;
    };

    static bool retryable(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

    static step next(std::deque<step>& script, bool repeat) {
        if (script.empty()) return {};
        step s = script.front();
        if (!repeat || script.size() > 1) script.pop_front();
        return s;
    }
    static ssize_t read(int, void* buf, std::size_t count) {
        const step s = next(current->reads, false);
        if (s.error != 0) {
            if (!retryable(s.error)) current->injected = fault::read;
            errno = s.error;
            return -1;
        }
        if (current->endless) {
            if (current->endless_read >= current->endless_cap) {
                errno = EIO;
                return -1;
            }
            const std::size_t n = std::min(count, s.limit);
            current->endless_read += n;
            return static_cast<ssize_t>(n);
        }
        const std::size_t n = std::min({count, s.limit, current->source.size() - current->read_pos});
        std::copy_n(current->source.data() + current->read_pos, n, static_cast<std::uint8_t*>(buf));
        current->read_pos += n;
        if (n == 0 && count != 0 && current->read_pos < current->source.size()) current->ended_early = true;
        return static_cast<ssize_t>(n);
    }
    static ssize_t write(int, const void* buf, std::size_t count) {
        const step s = next(current->writes, current->repeat_last_write);
        if (s.error != 0) {
            if (!retryable(s.error)) current->injected = fault::write;
            errno = s.error;
            return -1;
        }
        const std::size_t n = std::min(count, s.limit);
        if (n == 0 && count != 0) current->injected = fault::write;
        if (!current->count_only) current->sink.append(static_cast<const char*>(buf), n);
        current->written += n;
        return static_cast<ssize_t>(n);
    }
    static int poll(pollfd* fds, nfds_t, int) {
        current->polled.push_back(fds[0].events);
        const int error = current->polls.empty() ? 0 : current->polls.front();
        if (!current->polls.empty()) current->polls.pop_front();
        if (error != 0) {
            if (error != EINTR) current->injected = fds[0].events == POLLIN ? fault::read : fault::write;
            errno = error;
            return -1;
        }
        fds[0].revents = fds[0].events;
        return 1;
    }
    static int fcntl(int fd, int cmd, int arg) {
        if (fd == pipe_fd && cmd == F_SETPIPE_SZ) current->grown_to.push_back(arg);
        if (fd != pipe_fd || current->pipe_size < 0) {
            errno = EBADF;
            return -1;
        }
        if (cmd == F_GETPIPE_SZ) return current->pipe_size;
        if (cmd != F_SETPIPE_SZ) {
            errno = EINVAL;
            return -1;
        }
        if (current->grow_error != 0) {
            errno = current->grow_error;
            return -1;
        }
        return current->pipe_size = arg;
    }
};

inline constexpr io_calls fake_calls{fake_io::read, fake_io::write, fake_io::poll, fake_io::fcntl};

}  // namespace hexarray::testing
