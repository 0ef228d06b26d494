// AVX-512 VBMI: four lines (64 bytes in, 388 characters out) per step. The
// 64 high-nibble digits and 64 low-nibble digits together are the 128 bytes
// that one vpermi2b can draw from, so each 64-byte store of text is a single
// permute, with the fixed characters kept from the index where the mask says.
//
// The step is written once over its vector operations V: avx512vbmi.cpp runs
// it on the intrinsics, model.cpp on the plain C++ model, so its tables and
// masks are tested on any CPU. Everything here has internal linkage, so the
// two instantiations, compiled for different instruction sets, never share
// code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "../kernels.hpp"

namespace hexarray::kernels::avx512vbmi {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces): one copy per instruction set, see above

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
alignas(64) constexpr std::array<std::uint8_t, 64> low_nibbles = [] {
    std::array<std::uint8_t, 64> a{};
    for (auto& b : a) b = 0x0f;
    return a;
}();

template <class V>
void format_groups(const std::uint8_t* in, std::size_t groups, char* out) noexcept {
    using v512 = typename V::v512;
    const auto nibble = V::loadu512(low_nibbles.data());
    const auto digits = V::loadu512(digit_lanes);
    v512 index[stores];
    for (std::size_t s = 0; s < stores; ++s) index[s] = V::loadu512(plan.index[s].data());

    for (std::size_t g = 0; g < groups; ++g, in += group_bytes, out += group_text) {
        const auto x = V::loadu512(in);
        const auto high = V::shuffle_epi8(digits, V::and_(V::template srli_epi16<4>(x), nibble));
        const auto low = V::shuffle_epi8(digits, V::and_(x, nibble));
        for (std::size_t s = 0; s < stores; ++s) {
            const auto text = V::mask2_permutex2var_epi8(high, index[s], plan.digit_mask[s], low);
            if (s + 1 < stores)
                V::storeu(out + 64 * s, text);
            else
                V::mask_storeu_epi8(out + 64 * s, last_store_mask, text);
        }
    }
}

}  // namespace
}  // namespace hexarray::kernels::avx512vbmi
