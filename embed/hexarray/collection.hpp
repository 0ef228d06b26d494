// A C++ view of a collection of files embedded by hexarray: the table that
// hexarray_embed_collection() in CMake, and Meson's and Make's rules, make
// for a collection NAME as NAME_entries and NAME_count.
//
//   #include "web.h"
//   #include "hexarray/collection.hpp"
//
//   const hexarray::collection web(web_entries, web_count);
//   if (const hexarray_entry* entry = web.find("css/site.css")) send(hexarray::bytes(*entry));
//   for (const hexarray_entry& entry : web.list("css")) ...
//
// Header-only, from C++17: nothing runs at start-up, nothing allocates or
// throws, and a lookup is a binary search of the table, which a constant
// expression may make too. From C++20 the bytes are a std::span and a
// collection is a contiguous, sized and borrowed std::ranges::view.
#ifndef HEXARRAY_COLLECTION_HPP
#define HEXARRAY_COLLECTION_HPP

#include "hexarray_collection.h"  // IWYU pragma: export

#include <cstddef>
#include <string>
#include <string_view>

#ifdef __has_include
#if __has_include(<version>)
#include <version>
#endif
#endif

// HEXARRAY_HAS_SPAN: 1 where hexarray::byte_span is std::span.
#if defined(__cpp_lib_span) && __cpp_lib_span >= 202002L
#include <span>
#define HEXARRAY_HAS_SPAN 1
#else
#define HEXARRAY_HAS_SPAN 0
#endif

#if defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
#include <ranges>
#define HEXARRAY_HAS_RANGES 1
#else
#define HEXARRAY_HAS_RANGES 0
#endif

namespace hexarray {

#if HEXARRAY_HAS_SPAN
using byte_span = std::span<const unsigned char>;
#else
// std::span's part that an entry's bytes need, where the library has no span.
class byte_span {
public:
    using element_type = const unsigned char;
    using value_type = unsigned char;
    using size_type = std::size_t;
    using pointer = const unsigned char*;
    using iterator = const unsigned char*;

    constexpr byte_span() noexcept = default;
    constexpr byte_span(const unsigned char* data, std::size_t size) noexcept : data_(data), size_(size) {}

    [[nodiscard]] constexpr const unsigned char* data() const noexcept { return data_; }
    [[nodiscard]] constexpr std::size_t size() const noexcept { return size_; }
    [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] constexpr const unsigned char* begin() const noexcept { return data_; }
    [[nodiscard]] constexpr const unsigned char* end() const noexcept;

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};
#endif

namespace detail {

// The table and an entry's bytes come from C as a pointer and a length, and
// turning them into an end or a span is pointer arithmetic (or the span's
// constructor from both) that clang's -Wunsafe-buffer-usage, and its
// -in-container part with it, cannot see is bounded by the length beside it;
// these two functions are the one place that does it, and all else goes
// through them.
#if defined(__clang__) && defined(__has_warning)
#if __has_warning("-Wunsafe-buffer-usage")
#define HEXARRAY_UNSAFE_BUFFERS 1
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunsafe-buffer-usage"
#endif
#endif

template <typename T>
[[nodiscard]] constexpr const T* advance(const T* first, std::size_t count) noexcept {
    return first + count;  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
}

[[nodiscard]] constexpr byte_span make_span(const unsigned char* data, std::size_t size) noexcept {
    return data == nullptr ? byte_span() : byte_span(data, size);
}

#ifdef HEXARRAY_UNSAFE_BUFFERS
#pragma clang diagnostic pop
#undef HEXARRAY_UNSAFE_BUFFERS
#endif

}  // namespace detail

#if !HEXARRAY_HAS_SPAN
constexpr const unsigned char* byte_span::end() const noexcept { return detail::advance(data_, size_); }
#endif

// The entry's name, its path in the collection, such as "css/site.css".
[[nodiscard]] constexpr std::string_view name(const hexarray_entry& entry) noexcept {
    return {entry.name, entry.name_size};
}

// The file's bytes (the 0 after them not counted).
[[nodiscard]] constexpr byte_span bytes(const hexarray_entry& entry) noexcept {
    return detail::make_span(entry.data, entry.size);
}

// The file gzip'd when the collection was built, empty where that was not smaller.
[[nodiscard]] constexpr byte_span gzip_bytes(const hexarray_entry& entry) noexcept {
    return detail::make_span(entry.gzip_data, entry.gzip_size);
}

// The file's media type, such as "text/html"; empty where the entry has none.
[[nodiscard]] constexpr std::string_view mime(const hexarray_entry& entry) noexcept {
    return entry.mime == nullptr ? std::string_view() : std::string_view(entry.mime);
}

// The file's SHA-256 as 64 lower-case hexadecimal digits, for an ETag.
[[nodiscard]] constexpr std::string_view sha256(const hexarray_entry& entry) noexcept {
    return entry.sha256 == nullptr ? std::string_view() : std::string_view(entry.sha256);
}

namespace detail {

// The table's order: bytes compared as unsigned values, as memcmp does, the
// shorter name first where one starts the other. libstdc++ 10 compares
// chars as signed in a constant expression, which puts "\xc3..." before
// "index.html", so a constant lookup compares byte by byte itself.
[[nodiscard]] constexpr int order(std::string_view a, std::string_view b) noexcept {
#if defined(__has_builtin)
#if __has_builtin(__builtin_is_constant_evaluated)
    if (!__builtin_is_constant_evaluated()) {
        return a.compare(b);
    }
#endif
#endif
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Where a name sorts against the names below `dir` + "/": before them all,
// among them (0), or after them all, in the table's order.
[[nodiscard]] constexpr int against_folder(std::string_view path, std::string_view dir) noexcept {
    const int head = order(path.substr(0, dir.size()), dir);
    if (head != 0) {
        return head;
    }
    if (path.size() == dir.size()) {
        return -1;
    }
    const auto next = static_cast<unsigned char>(path[dir.size()]);
    if (next == '/') {
        return 0;
    }
    return next < '/' ? -1 : 1;
}

// The first index of the table whose entry meets `after`, which holds for
// a tail of it; the count where none does.
template <typename Predicate>
[[nodiscard]] constexpr std::size_t first(const hexarray_entry* entries, std::size_t count, Predicate after) noexcept {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + ((high - low) / 2);
        if (after(*advance(entries, middle))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

}  // namespace detail

// A run of a collection's table: the whole of it, or the names below a folder.
// It holds a pointer and a count, so it is as cheap to copy as those two, and
// the entries it points to are the table's, which live as long as the program.
class collection {
public:
    using value_type = hexarray_entry;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const hexarray_entry*;
    using reference = const hexarray_entry&;
    using iterator = const hexarray_entry*;
    using const_iterator = const hexarray_entry*;

    constexpr collection() noexcept = default;
    // NAME_entries and NAME_count; a null pointer with a count of 0 is an empty collection.
    constexpr collection(const hexarray_entry* entries, std::size_t count) noexcept
        : entries_(entries), count_(count) {}

    [[nodiscard]] constexpr const hexarray_entry* begin() const noexcept { return entries_; }
    [[nodiscard]] constexpr const hexarray_entry* end() const noexcept { return detail::advance(entries_, count_); }
    [[nodiscard]] constexpr const hexarray_entry* data() const noexcept { return entries_; }
    [[nodiscard]] constexpr std::size_t size() const noexcept { return count_; }
    [[nodiscard]] constexpr bool empty() const noexcept { return count_ == 0; }

    // The entry named exactly `path` ("css/site.css", no leading /), or a null pointer.
    [[nodiscard]] constexpr const hexarray_entry* find(std::string_view path) const noexcept {
        const std::size_t index = detail::first(
            entries_, count_, [path](const hexarray_entry& entry) { return detail::order(name(entry), path) >= 0; });
        if (index == count_) {
            return nullptr;
        }
        const hexarray_entry* entry = detail::advance(entries_, index);
        return detail::order(name(*entry), path) == 0 ? entry : nullptr;
    }

    // The entries below the folder `dir` at any depth, "css" or "css/"
    // alike; "" or "/", the top folder without or with its /, gives them all,
    // as C's NAME_list does. A file's name, or one that only starts like the
    // folder's ("css" against "css2/x"), gives none.
    [[nodiscard]] constexpr collection list(std::string_view dir) const noexcept {
        // The final / goes first, so that "/" is the top folder as "" is.
        if (!dir.empty() && dir.back() == '/') {
            dir.remove_suffix(1);
        }
        if (dir.empty()) {
            return *this;
        }
        const std::size_t from = detail::first(entries_, count_, [dir](const hexarray_entry& entry) {
            return detail::against_folder(name(entry), dir) >= 0;
        });
        const hexarray_entry* run = detail::advance(entries_, from);
        return {run, detail::first(run, count_ - from, [dir](const hexarray_entry& entry) {
                    return detail::against_folder(name(entry), dir) > 0;
                })};
    }

private:
    const hexarray_entry* entries_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace hexarray

#if HEXARRAY_HAS_RANGES
// A collection refers to the table and owns nothing: a view, and a borrowed
// range whose iterators outlive it.
template <>
inline constexpr bool std::ranges::enable_view<hexarray::collection> = true;
template <>
inline constexpr bool std::ranges::enable_borrowed_range<hexarray::collection> = true;
#endif

#endif
