// The AVX2 kernel on the CPU: its step (lines.hpp) over the intrinsics.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "../kernels.hpp"
#include "../x86/target_region.hpp"

// The headers that lines.hpp also includes come in above, so inside this region their include
// guards leave nothing to compile for AVX2 except the step itself.
HEXARRAY_TARGET_BEGIN("avx2")
#include "lines.hpp"

namespace hexarray::kernels::avx2 {
namespace {

// Each operation is the one intrinsic of its name.
struct intrinsics {
    using v128 = __m128i;
    using v256 = __m256i;
    static v128 loadu128(const void* p) noexcept { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static v256 loadu256(const void* p) noexcept { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    // Lines are 97 characters long, so the stores start at shifting alignments.
    static void storeu(void* p, v256 v) noexcept { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static v128 and_(v128 a, v128 b) noexcept { return _mm_and_si128(a, b); }
    static v256 or_(v256 a, v256 b) noexcept { return _mm256_or_si256(a, b); }
    template <int count>
    static v128 srli_epi16(v128 a) noexcept {
        // The shift crosses byte borders, so the step masks afterwards: bytes 0x3a, 0x7f form the
        // word 0x7f3a, shifted 0x07f3, whose low byte 0xf3 becomes 3 under 0x0f.
        return _mm_srli_epi16(a, count);
    }
    static v128 shuffle_epi8(v128 a, v128 idx) noexcept { return _mm_shuffle_epi8(a, idx); }
    static v256 shuffle_epi8(v256 a, v256 idx) noexcept { return _mm256_shuffle_epi8(a, idx); }
    static v128 unpacklo_epi8(v128 a, v128 b) noexcept { return _mm_unpacklo_epi8(a, b); }
    static v128 unpackhi_epi8(v128 a, v128 b) noexcept { return _mm_unpackhi_epi8(a, b); }
    static v256 broadcastsi128_si256(v128 a) noexcept { return _mm256_broadcastsi128_si256(a); }
    // The high half comes first, so (second, first) leaves the digits of bytes 0-7 in the low
    // lane.
    static v256 set_m128i(v128 hi, v128 lo) noexcept { return _mm256_set_m128i(hi, lo); }
};

void format_lines_on_cpu(const std::uint8_t* in, std::size_t lines, char* out) noexcept {
    format_lines<intrinsics>(in, lines, out);
}

}  // namespace
}  // namespace hexarray::kernels::avx2
HEXARRAY_TARGET_END

namespace hexarray::kernels {

// Groups are single lines: 40 bytes at position 10 split into 6 portable, 32 vector and 2
// portable.
std::size_t format_avx2(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, bytes_per_line, avx2::format_lines_on_cpu);
}

}  // namespace hexarray::kernels
