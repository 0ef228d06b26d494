// The file operations the embedding steps share: every system call checked,
// interrupted calls repeated and short writes continued, and each failure
// reported as "hexarray: cannot embed 'PATH': REASON".
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "stream.hpp"

namespace hexarray::embed {

// Writes the message for `path` to standard error and returns the status a
// failed step exits with. With `error` the system's reason follows, after a colon.
[[nodiscard]] int fail(std::string_view path, std::string_view reason, int error = 0) noexcept;

// "hexarray: MESSAGE" on standard error; the status a failed step exits with.
[[nodiscard]] int say(std::string_view message);

// A path that the build steps cannot carry (a control character, which no
// line of a list can hold) is refused up front; returns 0 where it is fine.
[[nodiscard]] int refuse_odd_path(std::string_view path) noexcept;

// Opens `input` to read into `in`, with its status in `st`, where it is a
// regular file (or, with `any_but_folder`, anything but a folder: a pipe has
// bytes to give). Otherwise removes `output`, whose old bytes would stand for
// a file that is not there, and fails naming `input`.
[[nodiscard]] int open_input(const char* input, const char* output, bool any_but_folder, int& in,
                             struct stat& st) noexcept;

// Writes all of `bytes`, continuing a short write and waiting out EAGAIN;
// 0, or the errno of the write that failed. The calls go through `io`, the
// copy loop's seam, so tests can cut them short or fail them.
[[nodiscard]] int write_all(int fd, std::span<const std::uint8_t> bytes, const io_calls& io = system_io) noexcept;
[[nodiscard]] int write_all(int fd, std::string_view text, const io_calls& io = system_io) noexcept;

// Reads up to `buffer.size()` bytes, repeating an interrupted call and
// waiting out EAGAIN: the count, 0 at the end, -1 with errno set.
[[nodiscard]] ssize_t read_some(int fd, std::span<std::uint8_t> buffer, const io_calls& io = system_io) noexcept;

// The folder a path names its file in: "." for a bare name, "/" at the top.
[[nodiscard]] std::string folder_of(std::string_view path);
// The last part of a path.
[[nodiscard]] std::string_view name_of(std::string_view path) noexcept;

// The path from the top, as the shell's $PWD/path: the working directory as
// the shell knows it, not resolved further.
[[nodiscard]] std::string absolute_path(std::string_view path);

// mkdir -p: 0, or the errno.
[[nodiscard]] int make_directories(const std::string& folder);

// A new file in `folder` under a name of this run's own, for a result that
// is renamed into place only when complete. Its mode is 0666 less the umask,
// as a file written by the shell has.
struct staged_file {
    int fd = -1;
    std::string path;
};
// 0, or the errno.
[[nodiscard]] int stage_in(const std::string& folder, staged_file& staged);

// Closes the descriptor; 0, or the errno of close (a write the file system
// deferred can fail there).
[[nodiscard]] int close_checked(int& fd) noexcept;

// Writes `text` to `path` under a name of this run's own beside it and
// renames it into place: always, or (`only_changed`) only where `path` does
// not hold it already, so that what depends on it is made again only when
// it changes. 0, or 1 with "cannot write PATH" said.
[[nodiscard]] int place(const std::string& path, std::string_view text, bool only_changed);

// The whole of a small file, or false where it cannot be read.
[[nodiscard]] bool read_whole(const std::string& path, std::string& text);

}  // namespace hexarray::embed
