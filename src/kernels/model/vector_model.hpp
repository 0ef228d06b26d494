// The x86 vector operations that the SIMD kernels use, written out in plain
// C++ byte by byte as the instruction set reference defines them. A kernel's
// step is a template over its operations, so the same step, tables and masks
// run on these on any CPU; only the one-line mappings to the intrinsics need
// the hardware.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hexarray::kernels::model {

template <std::size_t N>
struct vec {
    std::array<std::uint8_t, N> b;
};

// Eight bytes of a and of c from byte `from` on, interleaved a first: both
// x86's punpck[lh]bw and Arm's zip1/zip2 are this.
inline vec<16> interleave_bytes(const vec<16>& a, const vec<16>& c, std::size_t from) noexcept {
    vec<16> r;
    for (std::size_t i = 0; i < 8; ++i) {
        r.b[2 * i] = a.b[from + i];
        r.b[2 * i + 1] = c.b[from + i];
    }
    return r;
}

struct vector_model {
    using v128 = vec<16>;
    using v256 = vec<32>;
    using v512 = vec<64>;
    using mask64 = std::uint64_t;

    template <class V>
    static V loadu(const void* p) noexcept {
        V v;
        std::memcpy(v.b.data(), p, v.b.size());
        return v;
    }
    static v128 loadu128(const void* p) noexcept { return loadu<v128>(p); }
    static v256 loadu256(const void* p) noexcept { return loadu<v256>(p); }
    static v512 loadu512(const void* p) noexcept { return loadu<v512>(p); }

    template <std::size_t N>
    static void storeu(void* p, const vec<N>& v) noexcept {
        std::memcpy(p, v.b.data(), N);
    }

    // vmovdqu8 with a write mask: only the bytes whose mask bit is set are stored.
    static void mask_storeu_epi8(void* p, mask64 k, const v512& v) noexcept {
        auto* out = static_cast<std::uint8_t*>(p);
        for (std::size_t i = 0; i < 64; ++i)
            if ((k >> i) & 1) out[i] = v.b[i];
    }

    template <std::size_t N>
    static vec<N> and_(const vec<N>& a, const vec<N>& c) noexcept {
        vec<N> r;
        for (std::size_t i = 0; i < N; ++i) r.b[i] = a.b[i] & c.b[i];
        return r;
    }

    template <std::size_t N>
    static vec<N> or_(const vec<N>& a, const vec<N>& c) noexcept {
        vec<N> r;
        for (std::size_t i = 0; i < N; ++i) r.b[i] = a.b[i] | c.b[i];
        return r;
    }

    // psrlw: each little-endian 16-bit element shifted right, zeros shifted in.
    template <int count, std::size_t N>
    static vec<N> srli_epi16(const vec<N>& a) noexcept {
        vec<N> r;
        for (std::size_t i = 0; i < N; i += 2) {
            const auto word = static_cast<unsigned>(a.b[i] | (a.b[i + 1] << 8)) >> count;
            r.b[i] = static_cast<std::uint8_t>(word);
            r.b[i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        return r;
    }

    // pshufb: within each 16-byte lane, byte i becomes the lane's byte at the
    // low four bits of idx[i], or zero where bit 7 of idx[i] is set.
    template <std::size_t N>
    static vec<N> shuffle_epi8(const vec<N>& a, const vec<N>& idx) noexcept {
        vec<N> r;
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t lane = i & ~std::size_t{15};
            r.b[i] = (idx.b[i] & 0x80) != 0 ? 0 : a.b[lane + (idx.b[i] & 0x0f)];
        }
        return r;
    }

    // punpcklbw / punpckhbw: the low or high eight bytes of a and c, interleaved.
    static v128 unpacklo_epi8(const v128& a, const v128& c) noexcept { return interleave_bytes(a, c, 0); }
    static v128 unpackhi_epi8(const v128& a, const v128& c) noexcept { return interleave_bytes(a, c, 8); }

    // vbroadcasti128: both lanes hold a.
    static v256 broadcastsi128_si256(const v128& a) noexcept { return set_m128i(a, a); }

    // The 256-bit vector whose high lane is hi and low lane lo.
    static v256 set_m128i(const v128& hi, const v128& lo) noexcept {
        v256 r;
        std::memcpy(r.b.data(), lo.b.data(), 16);
        std::memcpy(r.b.data() + 16, hi.b.data(), 16);
        return r;
    }

    // vpermi2b, idx form: where mask bit i is set, byte i is byte idx[i] % 128
    // of the 128 bytes a then c; where it is clear, byte i keeps idx[i].
    static v512 mask2_permutex2var_epi8(const v512& a, const v512& idx, mask64 k, const v512& c) noexcept {
        v512 r;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::size_t from = idx.b[i] & 0x7f;
            r.b[i] = ((k >> i) & 1) == 0 ? idx.b[i] : from < 64 ? a.b[from] : c.b[from - 64];
        }
        return r;
    }
};

}  // namespace hexarray::kernels::model
