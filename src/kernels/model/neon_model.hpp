// The Arm Advanced SIMD (NEON) operations that the NEON kernel uses, written
// out in plain C++ byte by byte as the Arm architecture reference defines
// them for a little-endian aarch64. Registers are the 16 bytes in memory
// order, as ld1 of bytes fills them, so a halfword lane i is bytes 2i and
// 2i+1, low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vector_model.hpp"

namespace hexarray::kernels::model {

struct neon_model {
    using v128 = vec<16>;

    // ld1 {Vt.16b}: sixteen bytes from memory, in order.
    static v128 ld1(const void* p) noexcept {
        v128 v;
        std::memcpy(v.b.data(), p, v.b.size());
        return v;
    }

    // ushr Vd.16b, Vn.16b, #count: each byte shifted right, zeros shifted in.
    template <int count>
    static v128 ushr(const v128& a) noexcept {
        static_assert(count >= 1 && count <= 8, "ushr shifts bytes by 1 to 8");
        v128 r;
        for (std::size_t i = 0; i < 16; ++i) r.b[i] = static_cast<std::uint8_t>(a.b[i] >> count);
        return r;
    }

    // and Vd.16b.
    static v128 and_(const v128& a, const v128& c) noexcept {
        v128 r;
        for (std::size_t i = 0; i < 16; ++i) r.b[i] = a.b[i] & c.b[i];
        return r;
    }

    // tbl Vd.16b, {Vn.16b}, Vm.16b: byte i is table byte idx[i], or zero
    // where idx[i] is 16 or more.
    static v128 tbl1(const v128& table, const v128& idx) noexcept {
        v128 r;
        for (std::size_t i = 0; i < 16; ++i) r.b[i] = idx.b[i] < 16 ? table.b[idx.b[i]] : 0;
        return r;
    }

    // zip1 / zip2 Vd.16b: the low or high eight bytes of a and c, interleaved,
    // a's first.
    static v128 zip1(const v128& a, const v128& c) noexcept { return interleave_bytes(a, c, 0); }
    static v128 zip2(const v128& a, const v128& c) noexcept { return interleave_bytes(a, c, 8); }

    // st3 {Vt.8h, Vt2.8h, Vt3.8h}: for each halfword lane i in turn, lane i of
    // the first, the second and the third register: 48 bytes.
    static void st3h(void* p, const v128& first, const v128& second, const v128& third) noexcept {
        auto* out = static_cast<std::uint8_t*>(p);
        const v128* regs[] = {&first, &second, &third};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t b = 0; b < 2; ++b) out[6 * i + 2 * r + b] = regs[r]->b[2 * i + b];
    }
};

}  // namespace hexarray::kernels::model
