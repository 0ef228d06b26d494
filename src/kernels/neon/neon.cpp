// The NEON kernel on the CPU: its step (lines.hpp) over the intrinsics.
// Advanced SIMD is part of every aarch64 CPU that runs Linux, so this is
// built with the compiler's own flags and needs no detection.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "../kernels.hpp"
#include "lines.hpp"

namespace hexarray::kernels::neon {
namespace {

// Each operation is the one instruction of its name.
struct intrinsics {
    using v128 = uint8x16_t;
    static v128 ld1(const void* p) noexcept { return vld1q_u8(static_cast<const std::uint8_t*>(p)); }
    template <int count>
    static v128 ushr(v128 a) noexcept {
        return vshrq_n_u8(a, count);
    }
    static v128 and_(v128 a, v128 b) noexcept { return vandq_u8(a, b); }
    static v128 tbl1(v128 table, v128 idx) noexcept { return vqtbl1q_u8(table, idx); }
    static v128 zip1(v128 a, v128 b) noexcept { return vzip1q_u8(a, b); }
    static v128 zip2(v128 a, v128 b) noexcept { return vzip2q_u8(a, b); }
    // st3 has no alignment requirement, so the text may start at any byte.
    static void st3h(void* p, v128 first, v128 second, v128 third) noexcept {
        // A variable, not a braced list in the call: clang's vst3q_u16 is a macro.
        const uint16x8x3_t lanes{
            {vreinterpretq_u16_u8(first), vreinterpretq_u16_u8(second), vreinterpretq_u16_u8(third)}};
        vst3q_u16(static_cast<std::uint16_t*>(p), lanes);
    }
};

void format_lines_on_cpu(const std::uint8_t* in, std::size_t lines, char* out) noexcept {
    format_lines<intrinsics>(in, lines, out);
}

}  // namespace
}  // namespace hexarray::kernels::neon

namespace hexarray::kernels {

std::size_t format_neon(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, bytes_per_line, neon::format_lines_on_cpu);
}

}  // namespace hexarray::kernels
