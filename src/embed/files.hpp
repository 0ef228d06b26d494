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
#include <vector>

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

// Holds an exclusive lock on a folder (or, with `create`, on a lock file
// made at `path` and left there for the next run) while it lives: two runs
// on one output then publish one after the other, never interleaved. Where
// the file system has no locks the runs go on without one.
class folder_lock {
public:
    explicit folder_lock(const std::string& path, bool create = false);
    ~folder_lock();
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

private:
    int fd_ = -1;
};

// The whole of a small file, or false where it cannot be read.
[[nodiscard]] bool read_whole(const std::string& path, std::string& text);

// Whether two files hold the same bytes, read a block at a time.
[[nodiscard]] bool same_bytes(const std::string& a, const std::string& b);

// Whether a file holds `bytes` already; false where it cannot be read.
[[nodiscard]] bool holds(const std::string& path, std::string_view bytes);

// Writes `bytes` to `path` under a name of this run's own in its folder and
// renames that into place, unless `path` holds them already, so that what
// depends on it is made again only when it changes: 0, or the errno.
[[nodiscard]] int write_if_changed(const std::string& path, std::string_view bytes);

// What a step saw of a file when it read it: a stat that equals this later
// is taken for the same bytes. A write moves mtime and ctime, a rename over
// the file or a copy of an older one (whose mtime goes back) moves ctime and
// mostly the inode, so no clock's direction matters, only equality.
struct file_seen {
    std::uint64_t size = 0, inode = 0, device = 0;
    std::int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const file_seen&) const = default;
};
[[nodiscard]] file_seen seen_of(const struct stat& st) noexcept;

// The moment a step starts, before it looks at any file.
[[nodiscard]] std::int64_t now_ns() noexcept;

// `seen` as it may be kept: a file whose times are less than a second
// before `started` (or after it) may be written again within the same tick
// of the file system's clock, unseen by a stat; it is kept as unsure, which
// no later stat equals, so the next run reads it again.
[[nodiscard]] file_seen as_kept(file_seen seen, std::int64_t started) noexcept;
// That second, in nanoseconds; tests that change files faster than a
// person would set it to 0, to see the stat's own comparison at work.
inline std::int64_t unsure_within_ns = 1000000000;

// One file a step read: its path, what the stat said, and the length and
// SHA-256 of the bytes read; `extra` is the step's own (a gzip'd copy's).
struct record_file {
    std::string path;
    file_seen seen;
    std::uint64_t length = 0;
    std::string sha256;
    std::string extra = "-";
};

// A step's record, kept beside its output: `key` is the step's arguments
// (another key is another step, whose record says nothing), then the files.
struct step_record {
    std::string key;
    std::vector<record_file> files;
};

// The first digits of the SHA-256 of `text`: what a step writes, for a
// record's key, so that a program that writes other text (a newer version,
// other templates) finds no record of its own and makes its outputs anew.
[[nodiscard]] std::string text_digest(std::string_view text);

// The record beside `output`.
[[nodiscard]] std::string record_path(std::string_view output);
// The record at `path`, or false where there is none or it is not one.
[[nodiscard]] bool read_record(const std::string& path, step_record& record);
// 0, or the errno; written only when it changes. Where the output's name
// leaves no room for the record's (ENAMETOOLONG) there is none, and 0: the
// step then reads the file every time, which is slower but right.
[[nodiscard]] int write_record(const std::string& path, const step_record& record);

}  // namespace hexarray::embed
