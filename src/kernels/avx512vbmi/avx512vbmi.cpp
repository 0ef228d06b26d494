// The AVX-512 VBMI kernel on the CPU: its step (groups.hpp) over the intrinsics.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "../kernels.hpp"
#include "../x86/target_region.hpp"

// The 16-bit shift, byte shuffle and masked byte store need AVX512BW, the two-table byte permute
// VBMI.
HEXARRAY_TARGET_BEGIN("avx512f,avx512bw,avx512vbmi")
#include "groups.hpp"

namespace hexarray::kernels::avx512vbmi {
namespace {

// Each operation is the one intrinsic of its name.
struct intrinsics {
    using v512 = __m512i;
    static v512 loadu512(const void* p) noexcept { return _mm512_loadu_si512(p); }
    static void storeu(void* p, v512 v) noexcept { _mm512_storeu_si512(p, v); }
    // A group's seventh store has only 388 - 384 = 4 characters left; unmasked, it would write 60
    // bytes beyond the group's text.
    static void mask_storeu_epi8(void* p, std::uint64_t k, v512 v) noexcept { _mm512_mask_storeu_epi8(p, k, v); }
    static v512 and_(v512 a, v512 b) noexcept { return _mm512_and_si512(a, b); }
    template <int count>
    static v512 srli_epi16(v512 a) noexcept {
        return _mm512_srli_epi16(a, count);
    }
    static v512 shuffle_epi8(v512 a, v512 idx) noexcept { return _mm512_shuffle_epi8(a, idx); }
    // The mask2 form keeps the index byte where k is clear, which is how fixed characters survive;
    // the plain mask form would keep a's byte instead.
    static v512 mask2_permutex2var_epi8(v512 a, v512 idx, std::uint64_t k, v512 b) noexcept {
        return _mm512_mask2_permutex2var_epi8(a, idx, k, b);
    }
};

void format_groups_on_cpu(const std::uint8_t* in, std::size_t groups, char* out) noexcept {
    format_groups<intrinsics>(in, groups, out);
}

}  // namespace
}  // namespace hexarray::kernels::avx512vbmi
HEXARRAY_TARGET_END

namespace hexarray::kernels {

// Fewer than 64 bytes after a line boundary never reach the vector step: 100 bytes at position 0
// give one group and 36 portable bytes.
std::size_t format_avx512vbmi(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, avx512vbmi::group_bytes, avx512vbmi::format_groups_on_cpu);
}

}  // namespace hexarray::kernels
