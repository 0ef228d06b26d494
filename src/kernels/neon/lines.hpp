// NEON: one line (16 bytes in, 97 characters out) per step. Two tbl lookups
// turn the sixteen bytes into their high and low digits, zips pair them into
// one halfword per byte, and each st3 of halfwords interleaves eight of those
// pairs with "0x" before and ", " after: 48 characters in one store.
//
// The step is written once over its vector operations V: neon.cpp runs it on
// the intrinsics, model.cpp on the plain C++ model, so its tables and the
// store layout are tested on any CPU. Everything here has internal linkage,
// like the other kernels' steps, so the two instantiations never share code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "../kernels.hpp"

namespace hexarray::kernels::neon {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces): one copy per mapping, see above

// Not constexpr: reaching one stops the plan's constant evaluation.
void character_is_not_where_the_stores_put_it() {}

constexpr std::size_t elements_per_store = 8;
constexpr std::size_t store_size = elements_per_store * element_size;  // 48

// st3 of halfwords writes, for each of its eight lanes, lane i of its first,
// second and third register in turn. So character 48*s + 6*i + 2*r + b after
// a line's newline is byte 2*i + b of register r in store s. The plan fills
// registers 0 and 2 with the fixed characters, the same in both stores, and
// checks that register 1's bytes are the digits that zip1 (store 0) and zip2
// (store 1) of the high and low digits put there: byte 8*s + i, high digit
// first.
struct line_plan {
    alignas(16) std::array<char, 16> before;  // register 0
    alignas(16) std::array<char, 16> after;   // register 2
};

constexpr line_plan make_plan() {
    line_plan plan{};
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t i = 0; i < elements_per_store; ++i) {
            for (std::size_t r = 0; r < 3; ++r) {
                for (std::size_t b = 0; b < 2; ++b) {
                    const text_slot slot = slot_at(1 + s * store_size + i * element_size + 2 * r + b);
                    if (r == 1) {
                        if (!slot.digit || slot.byte != s * elements_per_store + i || slot.low != (b == 1))
                            character_is_not_where_the_stores_put_it();
                        continue;
                    }
                    if (slot.digit) character_is_not_where_the_stores_put_it();
                    char& fixed = (r == 0 ? plan.before : plan.after)[2 * i + b];
                    if (s == 1 && fixed != slot.ch) character_is_not_where_the_stores_put_it();
                    fixed = slot.ch;
                }
            }
        }
    }
    return plan;
}

constexpr line_plan plan = make_plan();
static_assert(2 * store_size + 1 == line_size, "two stores and the newline make a line");

alignas(16) constexpr char hex_digits[] = "0123456789abcdef";
alignas(16) constexpr std::array<std::uint8_t, 16> low_nibbles{0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f,
                                                               0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f};

template <class V>
void format_lines(const std::uint8_t* in, std::size_t lines, char* out) noexcept {
    const auto digits = V::ld1(hex_digits);
    const auto nibble = V::ld1(low_nibbles.data());
    const auto before = V::ld1(plan.before.data());
    const auto after = V::ld1(plan.after.data());
    for (std::size_t l = 0; l < lines; ++l, in += bytes_per_line, out += line_size) {
        const auto x = V::ld1(in);
        const auto high = V::tbl1(digits, V::template ushr<4>(x));
        const auto low = V::tbl1(digits, V::and_(x, nibble));
        out[0] = '\n';
        V::st3h(out + 1, before, V::zip1(high, low), after);               // bytes 0-7
        V::st3h(out + 1 + store_size, before, V::zip2(high, low), after);  // bytes 8-15
    }
}

}  // namespace
}  // namespace hexarray::kernels::neon
