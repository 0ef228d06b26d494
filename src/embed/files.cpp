/*
 * Carries the embedding steps' files, paths and error messages over POSIX calls. A result goes
 * through stage_in, which creates a new file in the target's folder, then write_all, close_checked
 * and a rename; place runs that whole sequence, and other steps call its parts themselves. The
 * lower helpers hand back an errno, -1 or false for the caller to judge, while fail and say print
 * a message and return 1 as an exit status. The only state kept between calls is the counter in
 * stage_in.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hexarray::embed {

int fail(std::string_view path, std::string_view reason, int error) noexcept {
    std::string message = "hexarray: cannot embed '";
    message.append(path).append("': ").append(reason);
    if (error != 0) message.append(": ").append(std::strerror(error));
    message += '\n';
    // Standard error is the last place to report to; a failure there leaves
    // the exit status to say it.
    (void)write_all(STDERR_FILENO, message);
    return 1;
}

int say(std::string_view message) {
    std::string line = "hexarray: ";
    line.append(message).append("\n");
    (void)write_all(STDERR_FILENO, line);
    return 1;
}

// On success the caller owns `in` and must close it; on failure it is -1 and nothing is left open.
int open_input(const char* input, const char* output, bool any_but_folder, int& in, struct stat& st) noexcept {
    do {
        in = ::open(input, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (in < 0 && errno == EINTR);
    // The kind is checked on the open descriptor, not the path, so `st` describes the very file
    // that will be read.
    if (in >= 0 && ::fstat(in, &st) == 0 && (any_but_folder ? !S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) return 0;
    if (in >= 0) ::close(in);
    in = -1;
    ::unlink(output);
    return fail(input, "it cannot be opened (missing, unreadable, or a directory)");
}

int refuse_odd_path(std::string_view path) noexcept {
    for (const char c : path) {
        // Without the cast, a UTF-8 byte such as 0xc3 would be negative where char is signed, and
        // would pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char reason[96];
            (void)std::snprintf(
                reason, sizeof reason,
                "its path holds a control character (0x%02x), which no build step can pass on; rename it", byte);
            return fail(path, reason);
        }
    }
    return path.empty() ? fail(path, "the path is empty") : 0;
}

namespace {

// Waits until `fd` is ready for `events`; false where poll itself failed.
bool wait_for(int fd, short events, const io_calls& io) noexcept {
    pollfd p{fd, events, 0};
    // The timeout of -1 waits without limit. An error or hang-up on the descriptor also ends the
    // wait, and the next read or write then reports it.
    while (io.poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

int write_all(int fd, std::span<const std::uint8_t> bytes, const io_calls& io) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = io.write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT, io)) continue;
            // Where the wait failed, errno is poll's, not that of the write.
            return errno;
        }
        // A write that takes nothing would be asked again forever.
        if (n == 0) return EIO;
        // If 4 of 10 bytes were taken, the next round offers the remaining 6.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

int write_all(int fd, std::string_view text, const io_calls& io) noexcept {
    return write_all(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, io);
}

// The buffer must have room, since a count of 0 tells callers that the input has ended.
ssize_t read_some(int fd, std::span<std::uint8_t> buffer, const io_calls& io) noexcept {
    for (;;) {
        const ssize_t n = io.read(fd, buffer.data(), buffer.size());
        if (n >= 0 || errno == EINTR) {
            if (n >= 0) return n;
            continue;
        }
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLIN, io)) continue;
        return -1;
    }
}

std::string folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // For "/x" the part before the slash is empty, so the root is named outright.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// The result points into `path` and must not outlive it. A path that ends in a slash gives an
// empty name.
std::string_view name_of(std::string_view path) noexcept {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

namespace {

// The working directory as the shell names it: $PWD where that is this
// directory, which keeps the symbolic links the user went through.
std::string working_directory() {
    struct stat here {
    }, named{};
    const char* pwd = std::getenv("PWD");
    // PWD is only a variable and may be stale or relative, so it counts only if absolute and of
    // the same device and inode as ".".
    if (pwd != nullptr && pwd[0] == '/' && ::stat(".", &here) == 0 && ::stat(pwd, &named) == 0 &&
        here.st_dev == named.st_dev && here.st_ino == named.st_ino)
        return pwd;
    std::string cwd(256, '\0');
    // ERANGE means the buffer is too small, so it doubles, from 256 to 512 and so on; another
    // error falls back to ".".
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        cwd.resize(cwd.size() * 2);
    }
    // Cuts the unused zero bytes off the end, which would otherwise stay part of the string.
    cwd.resize(std::strlen(cwd.c_str()));
    return cwd;
}

}  // namespace

std::string absolute_path(std::string_view path) {
    if (!path.empty() && path[0] == '/') return std::string(path);
    std::string full = working_directory();
    full += '/';
    full.append(path);
    return full;
}

// Works upwards until a folder exists, then creates downwards: for "a/b" with neither there, it
// makes "a", then "a/b".
int make_directories(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const std::string parent = folder_of(folder);
    // folder_of gives "." and "/" back unchanged, which ends the recursion.
    if (parent != folder) {
        const int error = make_directories(parent);
        if (error != 0) return error;
    }
    // Another step may make the same folder at the same time.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    return 0;
}

int stage_in(const std::string& folder, staged_file& staged) {
    // The process, a count within it and the clock: unique among the runs
    // on this machine, and a name taken anyway (another machine's run on a
    // shared folder) only means another try.
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        (void)clock_gettime(CLOCK_REALTIME, &now);
        char name[96];
        (void)std::snprintf(name, sizeof name, "/.hexarray-new-%ld-%u-%ld", static_cast<long>(::getpid()),
                            count.fetch_add(1), static_cast<long>(now.tv_nsec));
        staged.path = folder + name;
        do {
            // O_EXCL makes a taken name fail with EEXIST, so another run's file is never opened or
            // cut short.
            staged.fd = ::open(staged.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (staged.fd < 0 && errno == EINTR);
        if (staged.fd >= 0) return 0;
        // Only a taken name is worth another try, and the counter has moved on by then; a missing
        // folder or a full disk would fail the same way again.
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Sets `fd` to -1 whatever the outcome, so the caller cannot close a reused number later.
int close_checked(int& fd) noexcept {
    const int result = ::close(fd);
    fd = -1;
    // Linux has closed the descriptor even when close is interrupted.
    return result != 0 && errno != EINTR ? errno : 0;
}

int place(const std::string& path, std::string_view text, bool only_changed) {
    std::string old;
    // An unreadable or missing file counts as changed and is written.
    if (only_changed && read_whole(path, old) && old == text) return 0;
    // Staged in the target's own folder, so the rename stays within one file system and replaces
    // the old file in one step.
    staged_file staged;
    int error = stage_in(folder_of(path), staged);
    if (error == 0) {
        error = write_all(staged.fd, text);
        // The close runs even after a failed write, but the first error is the one kept.
        if (const int closed = close_checked(staged.fd); error == 0) error = closed;
        if (error == 0 && ::rename(staged.path.c_str(), path.c_str()) != 0) error = errno;
        if (error != 0) ::unlink(staged.path.c_str());
    }
    return error == 0 ? 0 : say("cannot write " + path);
}

bool read_whole(const std::string& path, std::string& text) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    text.clear();
    std::uint8_t block[4096];
    ssize_t n;
    while ((n = read_some(fd, block)) > 0)
        text.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
    ::close(fd);
    // A failed read leaves n at -1, and `text` then holds just the part read before it.
    return n == 0;
}

}  // namespace hexarray::embed
