// The reference kernel: a table lookup per byte, plain C++ for any CPU.
#include <array>
#include <cstring>

#include "../kernels.hpp"

namespace hexarray::kernels {
namespace {

using element = std::array<char, element_size>;

constexpr std::array<element, 256> element_table = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<element, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = {'0', 'x', digits[b >> 4], digits[b & 15], ',', ' '};
    return table;
}();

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

}  // namespace hexarray::kernels
