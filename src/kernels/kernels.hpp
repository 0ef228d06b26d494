// The formatting kernels, one folder per instruction set. Each has the
// kernel_fn signature and writes byte for byte what format_portable writes.
// HEXARRAY_X86_KERNELS and HEXARRAY_NEON_KERNELS, set by the build, are the
// one condition under which the x86-64 kernels, or the aarch64 one, are both
// compiled and listed.
#pragma once

#include "../format.hpp"

namespace hexarray::kernels {

[[nodiscard]] std::size_t format_portable(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;

#if HEXARRAY_X86_KERNELS
[[nodiscard]] std::size_t format_avx2(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;
[[nodiscard]] std::size_t format_avx512vbmi(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;
#endif

#if HEXARRAY_NEON_KERNELS
[[nodiscard]] std::size_t format_neon(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;
#endif

// Formats `groups` runs of whole lines, `group_bytes` input bytes each,
// starting at a line boundary; this is the part a SIMD kernel does itself.
using lines_fn = void (*)(const std::uint8_t* in, std::size_t groups, char* out) noexcept;

// Runs a SIMD kernel over the whole groups of `in` and the portable kernel
// over the partial line in front of them and the rest behind them.
[[nodiscard]] std::size_t format_in_groups(std::span<const std::uint8_t> in, std::uint64_t pos, char* out,
                                           std::size_t group_bytes, lines_fn format_groups) noexcept;

// What stands at offset `o` of the text of whole lines that starts at a line
// boundary: a fixed character, or a digit of input byte `byte`.
struct text_slot {
    bool digit;
    std::size_t byte;  // for a digit
    bool low;          // for a digit: the low nibble's digit, else the high one's
    char ch;           // for a fixed character
};

constexpr text_slot slot_at(std::size_t o) noexcept {
    const std::size_t line = o / line_size, r = o % line_size;
    if (r == 0) return {false, 0, false, '\n'};
    const std::size_t element = (r - 1) / element_size, column = (r - 1) % element_size;
    if (column == 2 || column == 3) return {true, line * bytes_per_line + element, column == 3, 0};
    constexpr char fixed[] = "0x??, ";
    return {false, 0, false, fixed[column]};
}

}  // namespace hexarray::kernels
