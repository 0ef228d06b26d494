// AVX2: one line (16 bytes in, 97 characters out) per step. The sixteen
// bytes become 32 digits in two 128-bit halves; three in-lane shuffles spread
// them into the 96 characters after the newline, and fixed characters fill
// the gaps.
//
// The step is written once over its vector operations V: avx2.cpp runs it on
// the intrinsics, model.cpp on the plain C++ model, so its tables and
// indices are tested on any CPU. Everything here has internal linkage, so
// the two instantiations, compiled for different instruction sets, never
// share code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "../kernels.hpp"

namespace hexarray::kernels::avx2 {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces): one copy per instruction set, see above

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

alignas(16) constexpr char hex_digits[] = "0123456789abcdef";
alignas(16) constexpr std::array<std::uint8_t, 16> low_nibbles{0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f,
                                                               0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f};

template <class V>
void format_lines(const std::uint8_t* in, std::size_t lines, char* out) noexcept {
    using v256 = typename V::v256;
    const auto nibble = V::loadu128(low_nibbles.data());
    const auto digits = V::loadu128(hex_digits);
    v256 index[3], fixed[3];
    for (std::size_t i = 0; i < 3; ++i) {
        index[i] = V::loadu256(plan.index[i].data());
        fixed[i] = V::loadu256(plan.fixed[i].data());
    }
    for (std::size_t l = 0; l < lines; ++l, in += bytes_per_line, out += line_size) {
        const auto x = V::loadu128(in);
        const auto high = V::shuffle_epi8(digits, V::and_(V::template srli_epi16<4>(x), nibble));
        const auto low = V::shuffle_epi8(digits, V::and_(x, nibble));
        const auto first = V::unpacklo_epi8(high, low);   // digits of bytes 0-7
        const auto second = V::unpackhi_epi8(high, low);  // digits of bytes 8-15
        const v256 source[3] = {V::broadcastsi128_si256(first), V::set_m128i(second, first),
                                V::broadcastsi128_si256(second)};
        out[0] = '\n';
        for (std::size_t i = 0; i < 3; ++i)
            V::storeu(out + 1 + 32 * i, V::or_(V::shuffle_epi8(source[i], index[i]), fixed[i]));
    }
}

}  // namespace
}  // namespace hexarray::kernels::avx2
