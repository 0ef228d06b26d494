// The reference kernel: plain C++ for any CPU. Each element comes from a
// table and goes out in one 8-byte store; the two bytes past it are written
// over by whatever follows, and the last element of a call is copied at its
// exact size, so nothing is written past the text.
#include <array>
#include <cstring>
#include <utility>

#include "../kernels.hpp"

namespace hexarray::kernels {
namespace {

// "0x", two digits, ", " and two bytes of padding, so that a whole entry
// moves as one machine word.
inline constexpr std::size_t wide_size = 8;
using wide_element = std::array<char, wide_size>;

constexpr std::array<wide_element, 256> make_element_table() {
    constexpr char digits[] = "0123456789abcdef";
    std::array<wide_element, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = {'0', 'x', digits[b >> 4], digits[b & 15], ',', ' ', 0, 0};
    return table;
}

alignas(wide_size) constexpr std::array<wide_element, 256> element_table = make_element_table();

// Writes the element of `b` and two bytes past it that the caller must write over.
inline void put_wide(char* out, std::uint8_t b) noexcept { std::memcpy(out, element_table[b].data(), wide_size); }

inline void put_exact(char* out, std::uint8_t b) noexcept { std::memcpy(out, element_table[b].data(), element_size); }

// One whole line with its newline, unrolled so that every store has a
// constant offset.
template <std::size_t... I>
inline void put_line(char* out, const std::uint8_t* src, std::index_sequence<I...> /*elements*/) noexcept {
    *out = '\n';
    (put_wide(out + 1 + I * element_size, src[I]), ...);
}

}  // namespace

std::size_t format_portable(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    if (in.empty()) return 0;
    char* p = out;
    const std::uint8_t* src = in.data();
    // Every element before this byte's goes out wide; this one exactly.
    const std::uint8_t* const last = src + in.size() - 1;
    auto column = static_cast<std::size_t>(pos % bytes_per_line);

    // Finish a line that an earlier call started.
    if (column != 0) {
        while (src != last && column != bytes_per_line) {
            put_wide(p, *src++);
            p += element_size;
            ++column;
        }
        column %= bytes_per_line;
    }
    // Whole lines that the last byte does not end.
    if (column == 0) {
        while (static_cast<std::size_t>(last - src) >= bytes_per_line) {
            put_line(p, src, std::make_index_sequence<bytes_per_line>{});
            p += line_size;
            src += bytes_per_line;
        }
    }
    // The rest of the elements before the last, on the line the last one ends.
    for (; src != last; ++src, ++column) {
        if (column % bytes_per_line == 0) *p++ = '\n';
        put_wide(p, *src);
        p += element_size;
    }
    if (column % bytes_per_line == 0) *p++ = '\n';
    put_exact(p, *last);
    p += element_size;
    return static_cast<std::size_t>(p - out);
}

std::size_t format_in_groups(std::span<const std::uint8_t> in, std::uint64_t pos, char* out, std::size_t group_bytes,
                             lines_fn format_groups) noexcept {
    const auto to_line = static_cast<std::size_t>((bytes_per_line - pos % bytes_per_line) % bytes_per_line);
    const std::size_t head = to_line < in.size() ? to_line : in.size();
    char* p = out + format_portable(in.first(head), pos, out);

    const std::span<const std::uint8_t> rest = in.subspan(head);
    const std::size_t groups = rest.size() / group_bytes;
    const std::size_t middle = groups * group_bytes;
    if (groups != 0) {
        format_groups(rest.data(), groups, p);
        p += middle / bytes_per_line * line_size;
    }
    p += format_portable(rest.subspan(middle), pos + head + middle, p);
    return static_cast<std::size_t>(p - out);
}

}  // namespace hexarray::kernels
