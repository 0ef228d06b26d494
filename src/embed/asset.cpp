#include "asset.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files.hpp"
#include "sha256.hpp"

namespace hexarray::embed {
namespace {

// First bytes with which clang (19 to 22 at least) takes a file for source
// text in an encoding it cannot read (byte order marks of UTF-16, UTF-32,
// UTF-7 and a few more), and refuses to #embed it.
using namespace std::string_view_literals;
constexpr std::string_view encoding_marks[] = {
    "\x00\x00\xfe\xff"sv, "\xfe\xff"sv,     "\xff\xfe"sv,     "\x2b\x2f\x76"sv,     "\xf7\x64\x4c"sv,
    "\xdd\x73\x66\x73"sv, "\x0e\xfe\xff"sv, "\xfb\xee\x28"sv, "\x84\x31\x95\x33"sv,
};

bool embed_can_read(std::string_view copy_name, std::span<const std::uint8_t> first_bytes) {
    // A header name can hold no quote, backslash or control character, and
    // no ?? (a trigraph).
    for (const char c : copy_name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x01 && byte <= 0x1f) || byte == 0x7f || c == '"' || c == '\\') return false;
    }
    if (copy_name.find("??") != std::string_view::npos) return false;
    const std::string_view start(reinterpret_cast<const char*>(first_bytes.data()), first_bytes.size());
    return std::none_of(std::begin(encoding_marks), std::end(encoding_marks),
                        [&](std::string_view mark) { return start.starts_with(mark); });
}

// The path as a string of the GNU assembler inside a C string literal: a
// byte outside printable ASCII, the quote, the backslash and ? (which a
// trigraph could take) as the assembler's octal escape, its backslash
// doubled for C.
std::string assembler_string(std::string_view path) {
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\' && c != '?') {
            escaped += c;
        } else {
            char octal[8];
            (void)std::snprintf(octal, sizeof octal, "\\\\%03o", static_cast<unsigned>(byte));
            escaped += octal;
        }
    }
    return escaped;
}

struct copy_made {
    staged_file staged;
    std::uint64_t size = 0;
    std::uint8_t first[4] = {};
    std::size_t first_size = 0;
    sha256_hex sum{};
};

bool same_moment(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the file is as it was: a write, a truncation or a rename over it
// while it was read shows in one of these.
bool unchanged(const struct stat& before, const struct stat& after, std::uint64_t bytes_read) {
    return before.st_size == after.st_size && static_cast<std::uint64_t>(after.st_size) == bytes_read &&
           same_moment(before.st_mtim, after.st_mtim) && same_moment(before.st_ctim, after.st_ctim);
}

enum class copy_status { done, changed, failed };

// One read of the file from its start, written to a staged copy and hashed
// as it goes.
copy_status copy_once(int in, const char* input, const std::string& folder, std::span<std::uint8_t> buffer,
                      copy_made& copy, int& status, const asset_hooks& hooks, int attempt) {
    struct stat before {
    }, after{};
    if (::fstat(in, &before) != 0) return status = fail(input, "reading it failed", errno), copy_status::failed;
    if (::lseek(in, 0, SEEK_SET) != 0) return status = fail(input, "reading it failed", errno), copy_status::failed;
    if (const int error = stage_in(folder, copy.staged); error != 0)
        return status = fail(input, "its copy cannot be made", error), copy_status::failed;
    sha256 hash;
    copy.size = 0;
    copy.first_size = 0;
    for (;;) {
        const ssize_t n = read_some(in, buffer, *hooks.io);
        if (n < 0) return status = fail(input, "reading it failed", errno), copy_status::failed;
        if (n == 0) break;
        const std::span<const std::uint8_t> got = buffer.first(static_cast<std::size_t>(n));
        while (copy.first_size < sizeof copy.first && copy.first_size < copy.size + got.size()) {
            copy.first[copy.first_size] = got[copy.first_size - copy.size];
            ++copy.first_size;
        }
        hash.update(got);
        copy.size += got.size();
        if (const int error = write_all(copy.staged.fd, got, *hooks.io); error != 0)
            return status = fail(input, "copying it failed (is the disk full?)", error), copy_status::failed;
    }
    if (const int error = close_checked(copy.staged.fd); error != 0)
        return status = fail(input, "copying it failed (is the disk full?)", error), copy_status::failed;
    if (hooks.after_read != nullptr) hooks.after_read(hooks.context, attempt);
    if (::fstat(in, &after) != 0) return status = fail(input, "reading it failed", errno), copy_status::failed;
    copy.sum = hash.finish_hex();
    return unchanged(before, after, copy.size) ? copy_status::done : copy_status::changed;
}

void discard(staged_file& staged) {
    if (staged.fd >= 0) ::close(staged.fd);
    staged.fd = -1;
    if (!staged.path.empty()) ::unlink(staged.path.c_str());
    staged.path.clear();
}

// Reads the file into a staged copy until one read saw it unchanged.
int make_copy(int in, const char* input, const std::string& folder, copy_made& copy, const asset_hooks& hooks) {
    constexpr std::size_t block = std::size_t{256} * 1024;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[block]);
    for (int attempt = 0; attempt < asset_reads; ++attempt) {
        int status = 0;
        switch (copy_once(in, input, folder, {buffer.get(), block}, copy, status, hooks, attempt)) {
            case copy_status::done: return 0;
            case copy_status::failed: discard(copy.staged); return status;
            case copy_status::changed: discard(copy.staged); break;
        }
    }
    char reason[160];
    (void)std::snprintf(reason, sizeof reason,
                        "it changed while it was read, %d times over; let what writes it finish, then build again",
                        asset_reads);
    return fail(input, reason);
}

// The copies of earlier bytes beside the header: its name without .h, a dot
// and 64 hexadecimal digits, other than `kept`.
void remove_stale_copies(const std::string& folder, std::string_view base, std::string_view kept) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != base.size() + 65 || !name.starts_with(base) || name[base.size()] != '.' || name == kept)
            continue;
        const std::string_view digits = name.substr(base.size() + 1);
        if (digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The header written next to itself and renamed over OUTPUT, unless OUTPUT
// holds the text already, so that nothing that includes it compiles again.
int write_header(const char* output, const std::string& folder, const std::string& text) {
    std::string old;
    if (read_whole(output, old) && old == text) return 0;
    staged_file staged;
    if (const int error = stage_in(folder, staged); error != 0)
        return fail(output, "its asset header cannot be written", error);
    int error = write_all(staged.fd, text);
    if (const int closed = close_checked(staged.fd); error == 0) error = closed;
    if (error == 0 && ::rename(staged.path.c_str(), output) != 0) error = errno;
    if (error != 0) {
        ::unlink(staged.path.c_str());
        return fail(output, "its asset header cannot be written", error);
    }
    return 0;
}

// Holds an exclusive lock on a folder while it lives: two runs on one
// header then never remove the copy that the other's header names. Where
// the file system has no locks the runs go on without one.
class folder_lock {
public:
    explicit folder_lock(const std::string& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~folder_lock() {
        if (fd_ >= 0) ::close(fd_);
    }
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

std::string asset_header_text(std::string_view copy_path, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                              std::string_view sha256) {
    const std::string_view name = name_of(copy_path);
    const bool ok = embed_can_read(name, first_bytes);
    std::string text = "/* One embedded file as hexarray-embed-asset found it; generated, do not edit. */\n";
    text += "#if defined(HEXARRAY_ASSET_INCBIN_NAME)\n";
    text.append("\"\\\"").append(assembler_string(copy_path)).append("\\\"\"\n");
    text += "#elif defined(HEXARRAY_ASSET_EMBED_BYTES)\n";
    if (ok)
        text.append("#embed \"").append(name).append("\" suffix(,)\n");
    else
        text += "#error \"hexarray: #embed cannot read this file\"\n";
    text += "#else\n";
    text.append("#define HEXARRAY_ASSET_SHA256 \"").append(sha256).append("\"\n");
    text.append("#define HEXARRAY_ASSET_SIZE ").append(std::to_string(size)).append("\n");
    text.append("#define HEXARRAY_ASSET_EMBED_OK ").append(ok ? "1" : "0").append("\n");
    text += "#endif\n";
    return text;
}

int embed_asset(const char* input, const char* output, const asset_hooks& hooks) {
    if (const int status = refuse_odd_path(input); status != 0) return status;
    if (const int status = refuse_odd_path(output); status != 0) return status;

    int in = -1;
    struct stat st {};
    if (const int status = open_input(input, output, false, in, st); status != 0) return status;

    // Copy: read once into a staged copy, hashed as it is written.
    const std::string folder = folder_of(output);
    if (const int error = make_directories(folder); error != 0) {
        ::close(in);
        return fail(output, "its directory cannot be made", error);
    }
    copy_made copy;
    const int copied = make_copy(in, input, folder, copy, hooks);
    ::close(in);
    if (copied != 0) return copied;

    // Name: the header's name without .h, then the SHA-256 of the bytes copied.
    std::string_view stem(output);
    if (stem.ends_with(".h")) stem.remove_suffix(2);
    const std::string sum(copy.sum.data(), copy.sum.size());
    const std::string copy_path = std::string(stem) + "." + sum;
    const std::string text = asset_header_text(absolute_path(copy_path), {copy.first, copy.first_size}, copy.size, sum);

    // Publish: the copy, then the header that names it, then no copy of
    // earlier bytes, all under the folder's lock.
    const folder_lock lock(folder);
    if (::rename(copy.staged.path.c_str(), copy_path.c_str()) != 0) {
        const int error = errno;
        discard(copy.staged);
        return fail(output, "its copy cannot be moved into place", error);
    }
    if (const int status = write_header(output, folder, text); status != 0) return status;
    const std::string_view copy_name = name_of(copy_path);
    remove_stale_copies(folder, copy_name.substr(0, copy_name.size() - 65), copy_name);
    return 0;
}

}  // namespace hexarray::embed
