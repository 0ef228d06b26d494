#include "asset.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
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
#include "unit_mark.hpp"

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
    struct stat seen {};
};

bool same_moment(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the file is as it was: a write, a truncation or a rename over it
// while it was read shows in one of these.
bool unchanged(const struct stat& before, const struct stat& after, std::uint64_t bytes_read) {
    return before.st_size == after.st_size && static_cast<std::uint64_t>(after.st_size) == bytes_read &&
           same_moment(before.st_mtim, after.st_mtim) && same_moment(before.st_ctim, after.st_ctim);
}

enum class copy_status { done, changed, failed };

// What one read of the file has seen so far: its length, its first bytes
// and their hash.
struct read_so_far {
    explicit read_so_far(copy_made& made) noexcept : copy(made) {}
    copy_made& copy;
    sha256 hash;

    void take(std::span<const std::uint8_t> got) noexcept {
        while (copy.first_size < sizeof copy.first && copy.first_size < copy.size + got.size()) {
            copy.first[copy.first_size] = got[copy.first_size - copy.size];
            ++copy.first_size;
        }
        hash.update(got);
        copy.size += got.size();
    }
};

// Fills `block` from the file, to its end or the file's: the count, or -1
// with errno set. Whole blocks keep the hand-overs between the threads few.
ssize_t read_block(int in, std::span<std::uint8_t> block, const io_calls& io) noexcept {
    std::size_t filled = 0;
    while (filled < block.size()) {
        const ssize_t n = read_some(in, block.subspan(filled), io);
        if (n < 0) return -1;
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(filled);
}

// A ring of blocks from the thread that reads the file and writes its copy
// to one that hashes them, so that a big file costs the longer of the two
// rather than their sum. Neither thread changes a block while the other
// reads it, so the bytes hashed are the bytes written: the reader hands a
// block over once it is filled, writes it, and fills it again only after
// the hasher has given it back.
class hash_behind {
public:
    // Writes of 1 MiB took several times the system time of writes of
    // 256 KiB in some runs, into a page cache that other builds had filled
    // (Linux 7.3, ext4), so the blocks are the size the rest of the copying
    // reads; sixteen of them, 4 MiB, however big the file.
    static constexpr std::size_t blocks = 16;
    static constexpr std::size_t block_size = read_block_size;

    explicit hash_behind(read_so_far& read) : read_(read), memory_(new std::uint8_t[blocks * block_size]) {}
    hash_behind(const hash_behind&) = delete;
    hash_behind& operator=(const hash_behind&) = delete;
    ~hash_behind() {
        finish();
        ::pthread_cond_destroy(&filled_);
        ::pthread_cond_destroy(&freed_);
        ::pthread_mutex_destroy(&mutex_);
    }

    // Whether the thread started (where not, the caller copies alone).
    bool start() { return started_ = ::pthread_create(&thread_, nullptr, &hash_behind::run, this) == 0; }

    // The next block to fill, once the hasher is done with what it held.
    std::span<std::uint8_t> next() {
        const lock held(mutex_);
        while (full_ == blocks) ::pthread_cond_wait(&freed_, &mutex_);
        return {memory_.get() + (head_ % blocks) * block_size, block_size};
    }

    // The block `next` gave, holding `size` bytes, goes to the hasher.
    void hand_over(std::size_t size) {
        const lock held(mutex_);
        sizes_[head_ % blocks] = size;
        ++head_;
        ++full_;
        ::pthread_cond_signal(&filled_);
    }

    // Waits for every block handed over to be hashed; the hash is then
    // complete in what the constructor was given.
    void finish() {
        if (!started_) return;
        {
            const lock held(mutex_);
            ended_ = true;
            ::pthread_cond_signal(&filled_);
        }
        ::pthread_join(thread_, nullptr);
        started_ = false;
    }

private:
    class lock {
    public:
        explicit lock(pthread_mutex_t& m) : m_(m) { ::pthread_mutex_lock(&m_); }
        ~lock() { ::pthread_mutex_unlock(&m_); }
        lock(const lock&) = delete;
        lock& operator=(const lock&) = delete;

    private:
        pthread_mutex_t& m_;
    };

    static void* run(void* self) {
        static_cast<hash_behind*>(self)->hash_blocks();
        return nullptr;
    }

    void hash_blocks() {
        for (std::size_t tail = 0;; ++tail) {
            std::size_t size = 0;
            {
                const lock held(mutex_);
                while (full_ == 0 && !ended_) ::pthread_cond_wait(&filled_, &mutex_);
                if (full_ == 0) return;
                size = sizes_[tail % blocks];
            }
            read_.take({memory_.get() + (tail % blocks) * block_size, size});
            const lock held(mutex_);
            --full_;
            ::pthread_cond_signal(&freed_);
        }
    }

    read_so_far& read_;
    std::unique_ptr<std::uint8_t[]> memory_;
    std::size_t sizes_[blocks] = {};
    pthread_t thread_{};
    bool started_ = false;
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t filled_ = PTHREAD_COND_INITIALIZER, freed_ = PTHREAD_COND_INITIALIZER;
    std::size_t head_ = 0, full_ = 0;  // guarded by mutex_, as is ended_
    bool ended_ = false;
};

// A file of this many bytes or more is copied by two threads; a smaller one
// by one, since a thread costs more than it saves there (a collection
// copies thousands of small files).
constexpr std::uint64_t two_threads_from = std::uint64_t{2} << 20;

// Reads the file to its end, writing each block to the copy while the other
// thread hashes it: 0, a read's errno (`read_failed` set), or a
// write's. `started` is false where there was no other thread, and nothing read.
int copy_by_two_threads(int in, int out, read_so_far& read, bool& read_failed, const io_calls& io, bool& started) {
    hash_behind hasher(read);
    started = hasher.start();
    if (!started) return 0;
    for (;;) {
        const std::span<std::uint8_t> block = hasher.next();
        const ssize_t n = read_block(in, block, io);
        if (n < 0) return read_failed = true, errno;
        const std::span<const std::uint8_t> got = block.first(static_cast<std::size_t>(n));
        if (n != 0) hasher.hand_over(got.size());
        if (const int error = write_all(out, got, io); error != 0) return error;
        if (got.size() < block.size()) return 0;
    }
}

// The same by one thread, a block read, hashed and written at a time.
int copy_by_one_thread(int in, int out, std::span<std::uint8_t> buffer, read_so_far& read, bool& read_failed,
                       const io_calls& io) {
    for (;;) {
        const ssize_t n = read_some(in, buffer, io);
        if (n < 0) return read_failed = true, errno;
        if (n == 0) return 0;
        const std::span<const std::uint8_t> got = buffer.first(static_cast<std::size_t>(n));
        read.take(got);
        if (const int error = write_all(out, got, io); error != 0) return error;
    }
}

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
    copy.size = 0;
    copy.first_size = 0;
    read_so_far read(copy);
    bool read_failed = false, two_threads = false;
    int error = 0;
    if (static_cast<std::uint64_t>(before.st_size) >= two_threads_from) {
        (void)::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
        error = copy_by_two_threads(in, copy.staged.fd, read, read_failed, *hooks.io, two_threads);
    }
    if (!two_threads) error = copy_by_one_thread(in, copy.staged.fd, buffer, read, read_failed, *hooks.io);
    if (error != 0) {
        return status = read_failed ? fail(input, "reading it failed", error)
                                    : fail(input, "copying it failed (is the disk full?)", error),
               copy_status::failed;
    }
    if (const int closed = close_checked(copy.staged.fd); closed != 0)
        return status = fail(input, "copying it failed (is the disk full?)", closed), copy_status::failed;
    if (hooks.after_read != nullptr) hooks.after_read(hooks.context, attempt);
    if (::fstat(in, &after) != 0) return status = fail(input, "reading it failed", errno), copy_status::failed;
    copy.sum = read.hash.finish_hex();
    copy.seen = after;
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
    constexpr std::size_t block = read_block_size;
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

// The value of `#define HEXARRAY_ASSET_SHA256 "..."` in a header's text.
std::string_view sum_in(std::string_view header) {
    constexpr std::string_view key = "#define HEXARRAY_ASSET_SHA256 \"";
    const std::size_t at = header.find(key);
    if (at == std::string_view::npos || header.size() < at + key.size() + 64) return {};
    return header.substr(at + key.size(), 64);
}

// The header written next to itself and renamed over OUTPUT, unless OUTPUT
// holds the text already, so that nothing that includes it compiles again.
// `old` is what OUTPUT held before.
int write_header(const char* output, const std::string& folder, const std::string& text, std::string& old) {
    if (!read_whole(output, old)) old.clear();
    if (old == text) return 0;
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

}  // namespace

std::string asset_header_text(std::string_view copy_path, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                              std::string_view sha256) {
    const std::string_view name = name_of(copy_path);
    const bool ok = embed_can_read(name, first_bytes);
    std::string text = "/* One embedded file as hexarray-embed asset found it; generated, do not edit. */\n";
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

namespace {

// A file's own header, for its own unit, with the mark its unit's object
// keeps, so that the step can tell an object of other bytes that a slower
// build at the same time wrote last (a collection's unit has a mark of its
// own): the SHA-256 of the lines that say the bytes, from the last #else,
// and not of the copy's path, so that a tree built in two places gives
// the same program (the mark is in its debug information).
std::string with_mark(std::string text) {
    const std::string_view said = std::string_view(text).substr(text.rfind("#else\n"));
    sha256 hash;
    hash.update({reinterpret_cast<const std::uint8_t*>(said.data()), said.size()});
    const sha256_hex hex = hash.finish_hex();
    const std::size_t end = text.rfind("#endif\n");
    text.insert(end,
                "#define HEXARRAY_ASSET_MARK \"hexarray unit mark " + std::string(hex.data(), hex.size()) + "\"\n");
    return text;
}

// The copy beside OUTPUT for bytes that hash to `sum`.
std::string copy_path_of(std::string_view output, std::string_view sum) {
    std::string_view stem(output);
    if (stem.ends_with(".h")) stem.remove_suffix(2);
    std::string path(stem);
    path.append(".").append(sum);
    return path;
}

// Whether a regular file of `size` bytes is at `path`.
bool present(const std::string& path, std::uint64_t size) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size;
}

// `record`, where given, is written under the folder's lock with the header,
// so that of two runs at once the last to publish is the last to record.
int copy_and_publish(const char* input, const char* output, asset_made& made, const asset_hooks& hooks,
                     bool clear_folder, const step_record* record = nullptr) {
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
    const std::string sum(copy.sum.data(), copy.sum.size());
    const std::string copy_path = copy_path_of(output, sum);
    std::string text = asset_header_text(absolute_path(copy_path), {copy.first, copy.first_size}, copy.size, sum);
    if (clear_folder) text = with_mark(std::move(text));
    made.length = copy.size;
    made.sha256 = sum;
    made.seen = seen_of(copy.seen);

    // Publish: the copy, then the header that names it, then no copy of
    // earlier bytes, all under the folder's lock. A copy of these bytes in
    // place already stays as it is (it was only ever renamed there whole),
    // so that nothing that reads it compiles again.
    const folder_lock lock(folder);
    if (present(copy_path, copy.size)) {
        discard(copy.staged);
    } else if (::rename(copy.staged.path.c_str(), copy_path.c_str()) != 0) {
        const int error = errno;
        discard(copy.staged);
        return fail(output, "its copy cannot be moved into place", error);
    }
    std::string old;
    if (const int status = write_header(output, folder, text, old); status != 0) return status;
    const std::string_view copy_name = name_of(copy_path);
    if (clear_folder) {
        remove_stale_copies(folder, copy_name.substr(0, copy_name.size() - 65), copy_name);
    } else if (const std::string_view old_sum = sum_in(old); !old_sum.empty() && old_sum != sum) {
        // Under the lock, the header named that copy until now: no run's
        // header names it any more.
        ::unlink(copy_path_of(output, old_sum).c_str());
    }
    if (record != nullptr) {
        step_record now = *record;
        now.files[0].seen = as_kept(made.seen, now.files[0].seen.mtime_ns);
        now.files[0].length = made.length;
        now.files[0].sha256 = made.sha256;
        if (const int error = write_record(record_path(output), now); error != 0)
            return fail(output, "its record cannot be written", error);
    }
    return 0;
}

}  // namespace

int make_asset(const char* input, const char* output, asset_made& made, const asset_hooks& hooks) {
    if (const int status = refuse_odd_path(input); status != 0) return status;
    if (const int status = refuse_odd_path(output); status != 0) return status;
    return copy_and_publish(input, output, made, hooks, false);
}

int embed_asset(const char* input, const char* output, std::span<const std::string> objects, const asset_hooks& hooks) {
    const int status = embed_asset(input, output, hooks);
    // A failed run leaves no header, and nothing of what its objects held.
    if (status != 0) {
        ::unlink(kept_object_path(output).c_str());
        return status;
    }
    for (const std::string& object : objects)
        if (const int renewed = renew_stale_object(output, object); renewed != 0) return renewed;
    return 0;
}

int embed_asset(const char* input, const char* output, const asset_hooks& hooks) {
    if (const int status = refuse_odd_path(input); status != 0) return status;
    if (const int status = refuse_odd_path(output); status != 0) return status;
    const std::int64_t started = now_ns();

    // Nothing to do where the file is as the record says and both outputs
    // are there: a stat of each, nothing read.
    const std::string record = record_path(output);
    // The header's text for a made-up file stands for the way this program writes it.
    static const std::string format = text_digest(with_mark(asset_header_text("/x", {}, 0, std::string(64, '0'))));
    const std::string key = std::string("asset\t") + format + "\t" + output;
    step_record kept;
    struct stat st {};
    if (read_record(record, kept) && kept.key == key && kept.files.size() == 1 && kept.files[0].path == input &&
        ::stat(input, &st) == 0 && S_ISREG(st.st_mode) && seen_of(st) == kept.files[0].seen &&
        ::stat(output, &st) == 0 && S_ISREG(st.st_mode) &&
        present(copy_path_of(output, kept.files[0].sha256), kept.files[0].length))
        return 0;

    // The start goes in the seen's place until the file is read.
    asset_made made;
    const step_record now{key, {{input, {.mtime_ns = started}, 0, ""}}};
    const int status = copy_and_publish(input, output, made, hooks, true, &now);
    // A record of a file that is not embedded would stand for bytes that no header names.
    if (status != 0) ::unlink(record.c_str());
    return status;
}

}  // namespace hexarray::embed
