// AVX2: one line (16 bytes in, 97 characters out) per step. The sixteen
// bytes become 32 digits in two 128-bit halves; three in-lane shuffles spread
// them into the 96 characters after the newline, and fixed characters fill
// the gaps.
#include <immintrin.h>

#include <array>

#include "../kernels.hpp"
#include "../x86/cpu.hpp"

namespace hexarray::kernels {
namespace {

// Not constexpr: reaching it stops the table's constant evaluation.
void lane_needs_both_digit_halves() {}

// The 96 characters after a line's newline, as three 32-byte stores. Each
// 16-byte lane shuffles from one of the two digit halves (elements 0-7 or
// 8-15); `source_high` says which.
struct line_plan {
    alignas(32) std::array<std::array<std::uint8_t, 32>, 3> index;
    alignas(32) std::array<std::array<char, 32>, 3> fixed;
    std::array<std::array<bool, 2>, 3> source_high;
};

constexpr line_plan make_plan() {
    line_plan plan{};
    for (std::size_t store = 0; store < 3; ++store) {
        for (std::size_t lane = 0; lane < 2; ++lane) {
            int half = -1;
            for (std::size_t i = 0; i < 16; ++i) {
                const std::size_t at = lane * 16 + i;
                const text_slot s = slot_at(1 + store * 32 + at);
                if (!s.digit) {
                    plan.index[store][at] = 0x80;  // shuffle writes zero, the fixed character is or-ed in
                    plan.fixed[store][at] = s.ch;
                    continue;
                }
                const int h = s.byte >= 8 ? 1 : 0;
                if (half >= 0 && half != h) lane_needs_both_digit_halves();
                half = h;
                plan.index[store][at] = static_cast<std::uint8_t>(2 * (s.byte % 8) + (s.low ? 1 : 0));
                plan.fixed[store][at] = 0;
            }
            plan.source_high[store][lane] = half == 1;
        }
    }
    return plan;
}

constexpr line_plan plan = make_plan();
static_assert(!plan.source_high[0][0] && !plan.source_high[0][1] && !plan.source_high[1][0] && plan.source_high[1][1] &&
                  plan.source_high[2][0] && plan.source_high[2][1],
              "the loads below assume lanes low-low, low-high, high-high");

__attribute__((target("avx2"))) void format_lines(const std::uint8_t* in, std::size_t lines, char* out) noexcept {
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i digits =
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f');
    __m256i index[3], fixed[3];
    for (int i = 0; i < 3; ++i) {
        index[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.index[i].data()));
        fixed[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(plan.fixed[i].data()));
    }
    for (std::size_t l = 0; l < lines; ++l, in += bytes_per_line, out += line_size) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, nibble));
        const __m128i first = _mm_unpacklo_epi8(high, low);   // digits of bytes 0-7
        const __m128i second = _mm_unpackhi_epi8(high, low);  // digits of bytes 8-15
        const __m256i source[3] = {_mm256_broadcastsi128_si256(first), _mm256_set_m128i(second, first),
                                   _mm256_broadcastsi128_si256(second)};
        out[0] = '\n';
        for (int i = 0; i < 3; ++i) {
            const __m256i text = _mm256_or_si256(_mm256_shuffle_epi8(source[i], index[i]), fixed[i]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + std::ptrdiff_t{32} * i), text);
        }
    }
}

}  // namespace

bool avx2_supported() noexcept { return x86::detect().avx2; }

std::size_t format_avx2(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, bytes_per_line, format_lines);
}

}  // namespace hexarray::kernels
