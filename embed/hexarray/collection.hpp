// A C++ view of a collection of files embedded by hexarray, through the
// functions that hexarray_embed_collection() in CMake, and Meson's and Make's
// rules, make for a collection NAME and gather in NAME_collection.
//
//   #include "web.h"
//   #include "hexarray/collection.hpp"
//
//   const hexarray::collection web(web_collection);
//   if (const std::optional<hexarray_entry> entry = web.find("css/site.css")) {
//       if (const auto body = web.read(*entry)) send(*body);   // the file's bytes, inflated where stored gzip'd
//   }
//   for (const hexarray_entry entry : web.list("css")) ...
//
// Header-only, from C++17: nothing runs at start-up (a view is a pointer to
// NAME_collection, read only when asked), and nothing throws; only read()
// into an owning buffer allocates. Entries come by value, filled by the
// collection's NAME_entry and NAME_find, since the table holds no pointer to
// hand out. From C++20 the bytes are a std::span, read() takes one, and a
// collection is a random-access, sized and borrowed std::ranges::view.
#ifndef HEXARRAY_COLLECTION_HPP
#define HEXARRAY_COLLECTION_HPP

#include "hexarray_collection.h"  // IWYU pragma: export

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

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

// sha256(entry) views the entry's own array: clang then warns where the
// view outlives a temporary entry, such as one kept from sha256(web[0]).
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define HEXARRAY_LIFETIMEBOUND [[clang::lifetimebound]]
#endif
#endif
#ifndef HEXARRAY_LIFETIMEBOUND
#define HEXARRAY_LIFETIMEBOUND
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

// An entry's bytes come from C as a pointer and a length, and turning them
// into an end or a span is pointer arithmetic (or the span's constructor
// from both) that clang's -Wunsafe-buffer-usage, and its -in-container part
// with it, cannot see is bounded by the length beside it; these two
// functions are the one place that does it, and all else goes through them.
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

// The file's bytes (the 0 after them not counted); empty where the entry is
// stored compressed, whose bytes only read() gives.
[[nodiscard]] constexpr byte_span bytes(const hexarray_entry& entry) noexcept {
    return detail::make_span(entry.data, entry.size);
}

// The file gzip'd when the collection was built, for Content-Encoding: gzip;
// empty where that was not smaller or not asked for.
[[nodiscard]] constexpr byte_span gzip_bytes(const hexarray_entry& entry) noexcept {
    return detail::make_span(entry.gzip_data, entry.gzip_size);
}

// Whether the collection holds only the file's gzip'd bytes, so that bytes()
// is empty and read() inflates them.
[[nodiscard]] constexpr bool compressed(const hexarray_entry& entry) noexcept {
    return entry.data == nullptr && entry.gzip_data != nullptr;
}

// The file's media type, such as "text/html"; empty where the entry has none.
[[nodiscard]] constexpr std::string_view mime(const hexarray_entry& entry) noexcept {
    return entry.mime == nullptr ? std::string_view() : std::string_view(entry.mime);
}

// The file's SHA-256 as 64 lower-case hexadecimal digits, for an ETag; a view
// of the entry's own array, so it lives as long as that entry does, and an
// entry no lookup filled gives an empty one.
[[nodiscard]] constexpr std::string_view sha256(const hexarray_entry& entry HEXARRAY_LIFETIMEBOUND) noexcept {
    std::size_t digits = 0;
    for (const char digit : entry.sha256) {
        if (digit == '\0') {
            break;
        }
        ++digits;
    }
    return {entry.sha256, digits < 64 ? digits : 64};
}

// What read() answers, as the collection's NAME_read does.
enum class read_status : int {
    ok = HEXARRAY_READ_OK,
    short_buffer = HEXARRAY_READ_SHORT_BUFFER,  // the buffer is smaller than the file; nothing written
    corrupt = HEXARRAY_READ_CORRUPT,            // the gzip'd bytes do not inflate to the file's size
    no_memory = HEXARRAY_READ_NO_MEMORY,        // the decompressor could not be allocated
};

// A run of a collection's entries by index: the whole of it, or the names
// below a folder. It holds a pointer to NAME_collection and two indices, so
// it is as cheap to copy as those, and what it points to lives as long as
// the program.
class collection {
public:
    // An index into the collection whose * asks NAME_entry for the entry,
    // so it yields hexarray_entry by value: C++20's random-access iterator,
    // and an input iterator to C++17's algorithms, whose forward iterators
    // must yield references.
    class iterator {
    public:
        using value_type = hexarray_entry;
        using difference_type = std::ptrdiff_t;
        using reference = hexarray_entry;
        using pointer = void;
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;

        constexpr iterator() noexcept = default;
        constexpr iterator(const hexarray_collection* functions, std::size_t index) noexcept
            : functions_(functions), index_(index) {}

        // Where it stands in the whole collection, as NAME_entry counts.
        [[nodiscard]] constexpr std::size_t index() const noexcept { return index_; }

        [[nodiscard]] hexarray_entry operator*() const noexcept { return entry_at(functions_, index_); }
        [[nodiscard]] hexarray_entry operator[](difference_type offset) const noexcept { return *(*this + offset); }

        constexpr iterator& operator++() noexcept {
            ++index_;
            return *this;
        }
        constexpr iterator operator++(int) noexcept {
            iterator before = *this;
            ++index_;
            return before;
        }
        constexpr iterator& operator--() noexcept {
            --index_;
            return *this;
        }
        constexpr iterator operator--(int) noexcept {
            iterator before = *this;
            --index_;
            return before;
        }
        // Unsigned arithmetic wraps, so adding a negative offset's cast steps back.
        constexpr iterator& operator+=(difference_type offset) noexcept {
            index_ += static_cast<std::size_t>(offset);
            return *this;
        }
        constexpr iterator& operator-=(difference_type offset) noexcept {
            index_ -= static_cast<std::size_t>(offset);
            return *this;
        }
        [[nodiscard]] friend constexpr iterator operator+(iterator at, difference_type offset) noexcept {
            return at += offset;
        }
        [[nodiscard]] friend constexpr iterator operator+(difference_type offset, iterator at) noexcept {
            return at += offset;
        }
        [[nodiscard]] friend constexpr iterator operator-(iterator at, difference_type offset) noexcept {
            return at -= offset;
        }
        [[nodiscard]] friend constexpr difference_type operator-(const iterator& a, const iterator& b) noexcept {
            return a.index_ >= b.index_ ? static_cast<difference_type>(a.index_ - b.index_)
                                        : -static_cast<difference_type>(b.index_ - a.index_);
        }
        [[nodiscard]] friend constexpr bool operator==(const iterator& a, const iterator& b) noexcept {
            return a.index_ == b.index_ && a.functions_ == b.functions_;
        }
        [[nodiscard]] friend constexpr bool operator!=(const iterator& a, const iterator& b) noexcept {
            return !(a == b);
        }
        [[nodiscard]] friend constexpr bool operator<(const iterator& a, const iterator& b) noexcept {
            return a.index_ < b.index_;
        }
        [[nodiscard]] friend constexpr bool operator>(const iterator& a, const iterator& b) noexcept {
            return b.index_ < a.index_;
        }
        [[nodiscard]] friend constexpr bool operator<=(const iterator& a, const iterator& b) noexcept {
            return !(b.index_ < a.index_);
        }
        [[nodiscard]] friend constexpr bool operator>=(const iterator& a, const iterator& b) noexcept {
            return !(a.index_ < b.index_);
        }

    private:
        const hexarray_collection* functions_ = nullptr;
        std::size_t index_ = 0;
    };

    using value_type = hexarray_entry;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = hexarray_entry;
    using const_iterator = iterator;

    // No collection: empty, and every read of it answers read_status::corrupt.
    constexpr collection() noexcept = default;
    // NAME_collection; its count is read when asked, so a view at namespace
    // scope is constant-initialized, and is whole however the table grows.
    constexpr explicit collection(const hexarray_collection& functions) noexcept : functions_(&functions) {}

    // The collection's C functions, NAME_collection, whose whole a C caller
    // such as the HTTP resolver reads, even from a view that list() gave.
    [[nodiscard]] constexpr const hexarray_collection* c_collection() const noexcept { return functions_; }

    [[nodiscard]] constexpr std::size_t size() const noexcept { return end_index() - first_; }
    [[nodiscard]] constexpr bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] constexpr iterator begin() const noexcept { return {functions_, first_}; }
    [[nodiscard]] constexpr iterator end() const noexcept { return {functions_, end_index()}; }

    // The entry at this place of the run; an entry of nulls and 0s past its end.
    [[nodiscard]] hexarray_entry operator[](std::size_t at) const noexcept {
        return at < size() ? entry_at(functions_, first_ + at) : hexarray_entry{};
    }

    // The entry named exactly `path` ("css/site.css", no leading /), found by
    // NAME_find; nothing where the run holds no such name.
    [[nodiscard]] std::optional<hexarray_entry> find(std::string_view path) const noexcept {
        if (empty()) {
            return std::nullopt;
        }
        hexarray_entry found{};
        if (functions_->find(chars_of(path), path.size(), &found) == 0) {
            return std::nullopt;
        }
        // The entry gives no index, but the table is in its names' order, so
        // a name between the run's first and last is one of the run's.
        if (count_ != whole && (name(found).compare(name(entry_at(functions_, first_))) < 0 ||
                                name(found).compare(name(entry_at(functions_, end_index() - 1))) > 0)) {
            return std::nullopt;
        }
        return found;
    }

    // The entries of the run below the folder `dir` at any depth, found by
    // NAME_list: "css" or "css/" alike; "" or "/", the top folder without or
    // with its /, gives them all. A file's name, or one that only starts like
    // the folder's ("css" against "css2/x"), gives none.
    [[nodiscard]] collection list(std::string_view dir) const noexcept {
        if (empty()) {
            return {};
        }
        std::size_t count = 0;
        const std::size_t first = functions_->list(chars_of(dir), dir.size(), &count);
        const std::size_t from = first > first_ ? first : first_;
        const std::size_t to = count == 0 ? from : (first + count < end_index() ? first + count : end_index());
        return to > from ? collection(functions_, from, to - from) : collection(functions_, first_, 0);
    }

    // The file's bytes into the buffer, which must hold entry.size of them:
    // a copy for a stored entry, inflated for a compressed one, by the
    // collection's NAME_read (another collection's entry reads as well where
    // it is stored, and where this collection is stored compressed too).
    [[nodiscard]] read_status read(const hexarray_entry& entry, void* buffer, std::size_t buffer_size) const noexcept {
        if (buffer_size < entry.size) {
            return read_status::short_buffer;
        }
        if (functions_ == nullptr) {
            return read_status::corrupt;
        }
        // Nothing to copy, and a null buffer is not one to hand to memcpy.
        if (entry.size == 0) {
            return read_status::ok;
        }
        switch (functions_->read(&entry, buffer, buffer_size)) {
            case HEXARRAY_READ_OK: return read_status::ok;
            case HEXARRAY_READ_SHORT_BUFFER: return read_status::short_buffer;
            case HEXARRAY_READ_NO_MEMORY: return read_status::no_memory;
            case HEXARRAY_READ_CORRUPT:
            default:
                // An answer the contract does not name is no sign the bytes are right.
                return read_status::corrupt;
        }
    }

#if HEXARRAY_HAS_SPAN
    [[nodiscard]] read_status read(const hexarray_entry& entry, std::span<unsigned char> buffer) const noexcept {
        return read(entry, buffer.data(), buffer.size());
    }
#endif

    // The file's bytes in a buffer of their own; nothing where they cannot
    // be had (read_status::corrupt or no_memory, or no memory for the buffer).
    [[nodiscard]] std::optional<std::vector<unsigned char>> read(const hexarray_entry& entry) const noexcept {
        std::optional<std::vector<unsigned char>> out;
        if (entry.size > std::vector<unsigned char>().max_size()) {
            return out;
        }
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
        try {
            out.emplace(entry.size);
        } catch (...) {
            return out;
        }
#else
        out.emplace(entry.size);
#endif
        if (read(entry, out->data(), out->size()) != read_status::ok) {
            out.reset();
        }
        return out;
    }

private:
    // A count that stands for the collection's own, read when asked.
    static constexpr std::size_t whole = static_cast<std::size_t>(-1);

    constexpr collection(const hexarray_collection* functions, std::size_t first, std::size_t count) noexcept
        : functions_(functions), first_(first), count_(count) {}

    [[nodiscard]] constexpr std::size_t end_index() const noexcept {
        if (functions_ == nullptr) {
            return 0;
        }
        return count_ == whole ? functions_->count : first_ + count_;
    }

    // A string_view of nothing may have a null pointer, which C's memcmp must not be given.
    [[nodiscard]] static constexpr const char* chars_of(std::string_view text) noexcept {
        return text.data() == nullptr ? "" : text.data();
    }

    [[nodiscard]] static hexarray_entry entry_at(const hexarray_collection* functions, std::size_t index) noexcept {
        hexarray_entry entry{};
        if (functions == nullptr || functions->entry(index, &entry) == 0) {
            return hexarray_entry{};
        }
        return entry;
    }

    const hexarray_collection* functions_ = nullptr;
    std::size_t first_ = 0;
    std::size_t count_ = whole;
};

}  // namespace hexarray

#if HEXARRAY_HAS_RANGES
// A collection refers to NAME_collection and owns nothing: a view, and a
// borrowed range whose iterators outlive it.
template <>
inline constexpr bool std::ranges::enable_view<hexarray::collection> = true;
template <>
inline constexpr bool std::ranges::enable_borrowed_range<hexarray::collection> = true;
#endif

#endif
