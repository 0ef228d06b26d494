#include "unit_mark.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "files.hpp"
#include "sha256.hpp"

namespace hexarray::embed {
namespace {

// The words before the hash; no C identifier or file offset the unit
// writes holds them, so in the object they are the mark's alone (or a
// file's that holds them, which at worst compiles the unit once more).
constexpr std::string_view mark_words = "hexarray unit mark ";
constexpr std::size_t hash_digits = 64;

bool is_hash(std::string_view digits) {
    return digits.size() == hash_digits && digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The mark at `at` in `bytes`, or an empty view where no whole one starts there.
std::string_view mark_at(std::string_view bytes, std::size_t at) {
    if (bytes.size() - at < mark_words.size() + hash_digits) return {};
    const std::string_view digits = bytes.substr(at + mark_words.size(), hash_digits);
    return is_hash(digits) ? digits : std::string_view{};
}

// Which marks `bytes` (an object) holds: `own` among them, only others, or none.
enum class marks { none, own, other };

marks marks_in(std::string_view bytes, std::string_view own) {
    marks found = marks::none;
    for (std::size_t at = bytes.find(mark_words); at != std::string_view::npos; at = bytes.find(mark_words, at + 1)) {
        const std::string_view mark = mark_at(bytes, at);
        if (mark == own) return marks::own;
        if (!mark.empty()) found = marks::other;
    }
    return found;
}

// The whole of a file that may be megabytes long (an object holds its
// unit's blob), read in one buffer of its length, with the status of what
// was read: false where it cannot be.
bool read_all(const std::string& path, std::string& bytes, struct stat& st) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        ssize_t n = 1;
        while (got < bytes.size() &&
               (n = read_some(fd, {reinterpret_cast<std::uint8_t*>(bytes.data()) + got, bytes.size() - got})) > 0)
            got += static_cast<std::size_t>(n);
        bytes.resize(got);
        ok = n >= 0;
    }
    ::close(fd);
    return ok;
}

// What the file beside the unit keeps of an object found to need nothing:
// the mark it holds (- for none) and its status then.
std::string kept_line(std::string_view mark, const file_seen& seen) {
    std::string line(mark);
    for (const std::uint64_t n : {seen.size, seen.inode, seen.device}) line.append(" ").append(std::to_string(n));
    for (const std::int64_t n : {seen.mtime_ns, seen.ctime_ns}) line.append(" ").append(std::to_string(n));
    line += '\n';
    return line;
}

bool newer(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec > b.st_mtim.tv_sec ||
           (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec > b.st_mtim.tv_nsec);
}

}  // namespace

std::string unit_mark_lines(std::string_view text) {
    sha256 hash;
    hash.update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const sha256_hex hex = hash.finish_hex();
    const std::string mark = std::string(mark_words) + std::string(hex.data(), hex.size());
    // The assembler's "e" flag excludes the section from what the linker
    // writes; the compilers the template keeps off top-level asm keep off it
    // here, and keep an array that nothing reads (tcc keeps it as it is).
    return "/* This text's mark, which its object keeps: the step that writes this compiles it again where the\n"
           "   object holds another, which a slower build at the same time may have written last. */\n"
           "#if defined(__GNUC__) && defined(__ELF__) && !defined(__TINYC__) && !defined(__PCC__) && "
           "!defined(__chibicc__)\n"
           "__asm__(\"\\t.pushsection .hexarray_unit_mark,\\\"e\\\",%progbits\\n\\t.ascii \\\"" +
           mark +
           "\\\"\\n\\t.popsection\\n\");\n"
           "#else\n"
           "#if defined(__GNUC__)\n"
           "__attribute__((used))\n"
           "#endif\n"
           "static const char hexarray_unit_mark[] = \"" +
           mark +
           "\";\n"
           "#endif\n";
}

std::string kept_object_path(const std::string& source) { return source + ".hexarray-object"; }

int renew_stale_object(const std::string& source, const std::string& object) {
    if (object.empty()) return 0;
    const std::int64_t started = now_ns();
    std::string text, bytes, kept;
    if (!read_whole(source, text)) return say("cannot read " + source);
    const std::size_t own_at = text.rfind(mark_words);
    const std::string_view own = own_at == std::string::npos ? std::string_view{} : mark_at(text, own_at);
    // A source without a mark (of an earlier hexarray),
    // or no object yet: nothing to compare.
    struct stat st {};
    if (own.empty() || ::stat(object.c_str(), &st) != 0) return 0;
    // The object, unchanged since it was found to need nothing, is not read
    // again: a unit's holds its blob, megabytes that every build would read.
    const std::string kept_path = kept_object_path(source);
    if (read_whole(kept_path, kept) && (kept == kept_line(own, seen_of(st)) || kept == kept_line("-", seen_of(st))))
        return 0;
    if (!read_all(object, bytes, st)) return 0;
    const marks found = marks_in(bytes, own);
    if (found != marks::other) {
        const file_seen seen = as_kept(seen_of(st), started);
        if (const int error = write_if_changed(kept_path, kept_line(found == marks::own ? own : "-", seen)); error != 0)
            return fail(kept_path, "it cannot be written", error);
        return 0;
    }
    // An object of another text, written after the source: made again.
    if (::utimensat(AT_FDCWD, source.c_str(), nullptr, 0) != 0)
        return fail(source, "its time cannot be set, to compile it again", errno);
    struct stat source_st {
    }, object_st{};
    if (::stat(source.c_str(), &source_st) == 0 && ::stat(object.c_str(), &object_st) == 0 &&
        !newer(source_st, object_st) && ::unlink(object.c_str()) != 0 && errno != ENOENT)
        return fail(object, "it is of an earlier text and cannot be removed", errno);
    return 0;
}

}  // namespace hexarray::embed
