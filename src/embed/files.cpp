#include "files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "sha256.hpp"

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

int open_input(const char* input, const char* output, bool any_but_folder, int& in, struct stat& st) noexcept {
    do {
        in = ::open(input, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (in < 0 && errno == EINTR);
    if (in >= 0 && ::fstat(in, &st) == 0 && (any_but_folder ? !S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) return 0;
    if (in >= 0) ::close(in);
    in = -1;
    ::unlink(output);
    return fail(input, "it cannot be opened (missing, unreadable, or a directory)");
}

int refuse_odd_path(std::string_view path) noexcept {
    for (const char c : path) {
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
            return errno;
        }
        // A write that takes nothing would be asked again forever.
        if (n == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

int write_all(int fd, std::string_view text, const io_calls& io) noexcept {
    return write_all(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, io);
}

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
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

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
    if (pwd != nullptr && pwd[0] == '/' && ::stat(".", &here) == 0 && ::stat(pwd, &named) == 0 &&
        here.st_dev == named.st_dev && here.st_ino == named.st_ino)
        return pwd;
    std::string cwd(256, '\0');
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        cwd.resize(cwd.size() * 2);
    }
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

int make_directories(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const std::string parent = folder_of(folder);
    if (parent != folder) {
        const int error = make_directories(parent);
        if (error != 0) return error;
    }
    // Another step may make the same folder at the same time.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    return 0;
}

int stage_in(const std::string& folder, staged_file& staged) {
    // The process, a count within it and random bits: unique among the
    // runs on this machine (a pid may come again once its run is over, the
    // random part differs), and a name taken anyway (another machine's run
    // on a shared folder) only means another try.
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
            timespec now{};
            (void)clock_gettime(CLOCK_REALTIME, &now);
            random = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30);
        }
        char name[96];
        (void)std::snprintf(name, sizeof name, "/.hexarray-new-%ld-%u-%016llx", static_cast<long>(::getpid()),
                            count.fetch_add(1), static_cast<unsigned long long>(random));
        staged.path = folder + name;
        do {
            staged.fd = ::open(staged.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (staged.fd < 0 && errno == EINTR);
        if (staged.fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int close_checked(int& fd) noexcept {
    const int result = ::close(fd);
    fd = -1;
    // Linux has closed the descriptor even when close is interrupted.
    return result != 0 && errno != EINTR ? errno : 0;
}

int place(const std::string& path, std::string_view text, bool only_changed) {
    std::string old;
    if (only_changed && read_whole(path, old) && old == text) return 0;
    staged_file staged;
    int error = stage_in(folder_of(path), staged);
    if (error == 0) {
        error = write_all(staged.fd, text);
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
    return n == 0;
}

folder_lock::folder_lock(const std::string& path, bool create) {
    do {
        fd_ = create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666)
                     : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

folder_lock::~folder_lock() {
    if (fd_ >= 0) ::close(fd_);
}

bool same_bytes(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) ||
        sa.st_size != sb.st_size)
        return false;
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    bool same = fa >= 0 && fb >= 0;
    std::uint8_t ba[65536], bb[65536];
    while (same) {
        const ssize_t na = read_some(fa, ba);
        if (na <= 0) {
            same = na == 0 && read_some(fb, bb) == 0;
            break;
        }
        // A regular file gives what it has; read the other to the same length.
        ssize_t nb = 0;
        while (nb < na) {
            const ssize_t n = read_some(fb, std::span(bb + nb, static_cast<std::size_t>(na - nb)));
            if (n <= 0) break;
            nb += n;
        }
        same = nb == na && std::memcmp(ba, bb, static_cast<std::size_t>(na)) == 0;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

bool holds(const std::string& path, std::string_view bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != bytes.size())
        return false;
    std::string old;
    return read_whole(path, old) && old == bytes;
}

int write_if_changed(const std::string& path, std::string_view bytes) {
    if (holds(path, bytes)) return 0;
    staged_file staged;
    int error = stage_in(folder_of(path), staged);
    if (error != 0) return error;
    error = write_all(staged.fd, bytes);
    if (const int closed = close_checked(staged.fd); error == 0) error = closed;
    if (error == 0 && ::rename(staged.path.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(staged.path.c_str());
    return error;
}

file_seen seen_of(const struct stat& st) noexcept {
    const auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_dev), ns(st.st_mtim), ns(st.st_ctim)};
}

std::int64_t now_ns() noexcept {
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

file_seen as_kept(file_seen seen, std::int64_t started) noexcept {
    if (seen.mtime_ns > started - unsure_within_ns || seen.ctime_ns > started - unsure_within_ns) seen.ctime_ns = -1;
    return seen;
}

std::string text_digest(std::string_view text) {
    sha256 hash;
    hash.update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const sha256_hex hex = hash.finish_hex();
    return {hex.data(), 16};
}

std::string record_path(std::string_view output) { return std::string(output) + ".hexarray-record"; }

namespace {

constexpr std::string_view record_start = "hexarray-embed record 1\n";

// The fields of a line, split at tabs; the last takes the rest, since a
// path (which no tab is in) ends every file's line.
std::vector<std::string_view> split_tabs(std::string_view line, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) break;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    return fields;
}

template <typename T>
bool number(std::string_view text, T& value) {
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '-') negative = true, text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    std::uint64_t v = 0;
    for (const char c : text) v = v * 10 + static_cast<unsigned>(c - '0');
    value = negative ? static_cast<T>(-static_cast<std::int64_t>(v)) : static_cast<T>(v);
    return true;
}

}  // namespace

bool read_record(const std::string& path, step_record& record) {
    std::string text;
    if (!read_whole(path, text) || !std::string_view(text).starts_with(record_start)) return false;
    std::string_view rest = std::string_view(text).substr(record_start.size());
    record = {};
    bool keyed = false;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return false;  // cut short: not a record
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!keyed) {
            if (!line.starts_with("key\t")) return false;
            record.key = line.substr(4);
            keyed = true;
            continue;
        }
        const std::vector<std::string_view> f = split_tabs(line, 11);
        if (f.size() != 11 || f[0] != "file") return false;
        record_file file;
        if (!number(f[1], file.seen.size) || !number(f[2], file.seen.inode) || !number(f[3], file.seen.device) ||
            !number(f[4], file.seen.mtime_ns) || !number(f[5], file.seen.ctime_ns) || !number(f[6], file.length))
            return false;
        file.sha256 = f[7];
        file.extra = f[8];
        if (f[9] != "end") return false;
        file.path = f[10];
        record.files.push_back(std::move(file));
    }
    return keyed;
}

int write_record(const std::string& path, const step_record& record) {
    std::string text(record_start);
    text.append("key\t").append(record.key).append("\n");
    for (const record_file& f : record.files) {
        const std::int64_t numbers[] = {static_cast<std::int64_t>(f.seen.size),
                                        static_cast<std::int64_t>(f.seen.inode),
                                        static_cast<std::int64_t>(f.seen.device),
                                        f.seen.mtime_ns,
                                        f.seen.ctime_ns,
                                        static_cast<std::int64_t>(f.length)};
        text += "file";
        for (std::size_t i = 0; i < std::size(numbers); ++i) {
            text += '\t';
            // Size, inode, device and length are unsigned; the times may be
            // before 1970 or unsure.
            text +=
                i < 3 || i == 5 ? std::to_string(static_cast<std::uint64_t>(numbers[i])) : std::to_string(numbers[i]);
        }
        text.append("\t").append(f.sha256).append("\t").append(f.extra).append("\tend\t").append(f.path).append("\n");
    }
    const int error = write_if_changed(path, text);
    return error == ENAMETOOLONG ? 0 : error;
}

}  // namespace hexarray::embed
