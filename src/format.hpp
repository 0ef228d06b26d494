// Turns bytes into array-initializer text: every byte "0x%02x, ", with a
// newline ahead of every byte whose file position is a multiple of sixteen.
// Pure computation: no I/O, no allocation, no global state beyond the kernel
// choice, which is made once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace hexarray {

inline constexpr std::size_t bytes_per_line = 16;
inline constexpr std::size_t element_size = 6;                               // "0x", two digits, ", "
inline constexpr std::size_t line_size = 1 + bytes_per_line * element_size;  // 97

// Exact length of the text for `n` bytes whose first byte sits at file
// position `pos`.
[[nodiscard]] constexpr std::size_t formatted_size(std::size_t n, std::uint64_t pos) noexcept {
    if (n == 0) return 0;
    const std::uint64_t first_break = (pos + bytes_per_line - 1) / bytes_per_line * bytes_per_line;
    const std::uint64_t end = pos + n;
    const std::uint64_t breaks = first_break < end ? (end - 1 - first_break) / bytes_per_line + 1 : 0;
    return n * element_size + static_cast<std::size_t>(breaks);
}

// Upper bound of formatted_size(n, pos) over every position.
[[nodiscard]] constexpr std::size_t max_formatted_size(std::size_t n) noexcept {
    return n * element_size + (n + bytes_per_line - 1) / bytes_per_line;
}

// A kernel writes exactly formatted_size(in.size(), pos) characters to `out`
// and returns that count. It never writes past them.
using kernel_fn = std::size_t (*)(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;

// Instruction-set extensions past the architecture's baseline that a kernel
// may need, one bit each. A CPU offers one only where its OS also saves the
// registers; aarch64's Advanced SIMD is baseline and needs none.
using cpu_features = std::uint32_t;
namespace feature {
inline constexpr cpu_features avx2 = 1U << 0;
inline constexpr cpu_features avx512f = 1U << 1;
inline constexpr cpu_features avx512bw = 1U << 2;
inline constexpr cpu_features avx512vbmi = 1U << 3;
}  // namespace feature

// What this CPU offers, asked of it at each call.
[[nodiscard]] cpu_features this_cpu() noexcept;

struct kernel {
    std::string_view name;
    kernel_fn format;
    cpu_features needs;  // every extension its instructions use

    // Whether a CPU offering `cpu` can run it, and whether this one can.
    [[nodiscard]] constexpr bool runs_on(cpu_features cpu) const noexcept { return (needs & ~cpu) == 0; }
    [[nodiscard]] bool supported() const noexcept { return runs_on(this_cpu()); }
};

// Every kernel built into this binary, the portable one first; the others
// only where supported() says so.
[[nodiscard]] std::span<const kernel> all_kernels() noexcept;

// The fastest kernel of this binary that a CPU offering `cpu` can run.
[[nodiscard]] const kernel& best_kernel_for(cpu_features cpu) noexcept;

// The fastest kernel this CPU supports, chosen on the first call.
[[nodiscard]] const kernel& best_kernel() noexcept;

// Formats with the best kernel. `out` must hold formatted_size(in.size(), pos).
[[nodiscard]] std::size_t format(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;

}  // namespace hexarray
