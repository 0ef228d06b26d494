// AVX-512 VBMI: four lines (64 bytes in, 388 characters out) per step. The
// 64 high-nibble digits and 64 low-nibble digits together are the 128 bytes
// that one vpermi2b can draw from, so each 64-byte store of text is a single
// permute, with the fixed characters kept from the index where the mask says.
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "../kernels.hpp"
#include "../x86/cpu.hpp"

namespace hexarray::kernels {
namespace {

constexpr std::size_t group_bytes = 4 * bytes_per_line;
constexpr std::size_t group_text = 4 * line_size;       // 388
constexpr std::size_t stores = (group_text + 63) / 64;  // 7: six whole ones and four bytes
constexpr std::uint64_t last_store_mask = (std::uint64_t{1} << (group_text % 64)) - 1;

struct group_plan {
    // Digit positions: 0-63 pick a high digit, 64-127 a low one. Other
    // positions hold their fixed character and are masked out of the permute.
    alignas(64) std::array<std::array<std::uint8_t, 64>, stores> index;
    std::array<std::uint64_t, stores> digit_mask;
};

constexpr group_plan make_plan() {
    group_plan plan{};
    for (std::size_t s = 0; s < stores; ++s) {
        for (std::size_t i = 0; i < 64; ++i) {
            const text_slot slot = slot_at(64 * s + i);
            if (slot.digit) {
                // Past the group's text (the last store's masked-off tail) the
                // byte is the next group's; any index will do there.
                plan.index[s][i] = static_cast<std::uint8_t>(slot.byte % 64 + (slot.low ? 64 : 0));
                plan.digit_mask[s] |= std::uint64_t{1} << i;
            } else {
                plan.index[s][i] = static_cast<std::uint8_t>(slot.ch);
            }
        }
    }
    return plan;
}

constexpr group_plan plan = make_plan();

// The sixteen digits in each 128-bit lane, for the in-lane shuffle.
alignas(64) constexpr char digit_lanes[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void format_groups(const std::uint8_t* in, std::size_t groups,
                                                                          char* out) noexcept {
    const __m512i nibble = _mm512_set1_epi8(0x0f);
    const __m512i digits = _mm512_load_si512(static_cast<const void*>(digit_lanes));
    __m512i index[stores];
    for (std::size_t s = 0; s < stores; ++s)
        index[s] = _mm512_load_si512(static_cast<const void*>(plan.index[s].data()));

    for (std::size_t g = 0; g < groups; ++g, in += group_bytes, out += group_text) {
        const __m512i x = _mm512_loadu_si512(static_cast<const void*>(in));
        const __m512i high = _mm512_shuffle_epi8(digits, _mm512_and_si512(_mm512_srli_epi16(x, 4), nibble));
        const __m512i low = _mm512_shuffle_epi8(digits, _mm512_and_si512(x, nibble));
        for (std::size_t s = 0; s < stores; ++s) {
            const __m512i text = _mm512_mask2_permutex2var_epi8(high, index[s], plan.digit_mask[s], low);
            if (s + 1 < stores)
                _mm512_storeu_si512(static_cast<void*>(out + 64 * s), text);
            else
                _mm512_mask_storeu_epi8(static_cast<void*>(out + 64 * s), last_store_mask, text);
        }
    }
}

}  // namespace

bool avx512vbmi_supported() noexcept { return x86::detect().avx512vbmi; }

std::size_t format_avx512vbmi(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, group_bytes, format_groups);
}

}  // namespace hexarray::kernels
