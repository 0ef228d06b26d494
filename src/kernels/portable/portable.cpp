// The reference kernel: a table lookup per byte, plain C++ for any CPU.
#include <array>
#include <cstring>

#include "../kernels.hpp"

namespace hexarray::kernels {
namespace {

using element = std::array<char, element_size>;

constexpr std::array<element, 256> make_element_table() {
    constexpr char digits[] = "0123456789abcdef";
    std::array<element, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const element e{'0', 'x', digits[b >> 4], digits[b & 15], ',', ' '};
        table[b] = e;
    }
    return table;
}

constexpr std::array<element, 256> element_table = make_element_table();

inline char* put_element(char* out, std::uint8_t b) noexcept {
    std::memcpy(out, element_table[b].data(), element_size);
    return out + element_size;
}

}  // namespace

std::size_t format_portable(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    char* p = out;
    const std::uint8_t* src = in.data();
    const std::uint8_t* const end = src + in.size();
    auto column = static_cast<std::size_t>(pos % bytes_per_line);

    // Finish a line that an earlier call started.
    if (column != 0) {
        while (src != end && column != bytes_per_line) {
            p = put_element(p, *src++);
            ++column;
        }
    }
    // Whole lines, then the start of the last one.
    while (static_cast<std::size_t>(end - src) >= bytes_per_line) {
        *p++ = '\n';
        for (std::size_t i = 0; i < bytes_per_line; ++i) p = put_element(p, src[i]);
        src += bytes_per_line;
    }
    if (src != end) {
        *p++ = '\n';
        while (src != end) p = put_element(p, *src++);
    }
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
