// The compression function, in plain C++ and with the x86 SHA extensions.
#include "sha256.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#if HEXARRAY_X86_KERNELS
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace hexarray::embed {
namespace {

alignas(16) constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t rotr(std::uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

std::uint32_t load_be32(const std::uint8_t* p) noexcept {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

void blocks_portable(sha256_state& state, const std::uint8_t* data, std::size_t blocks) noexcept {
    for (; blocks != 0; --blocks, data += 64) {
        std::uint32_t w[64];
        for (std::size_t i = 0; i < 16; ++i) w[i] = load_be32(data + 4 * i);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + round_constants[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d;
        state[4] += e, state[5] += f, state[6] += g, state[7] += h;
    }
}

bool always() noexcept { return true; }

#if HEXARRAY_X86_KERNELS
// The SHA extensions work on the state as the lanes ABEF and CDGH, and on
// the message four words at a time; the function alone turns them on, so
// nothing else in the binary uses them on a CPU without them. The portable
// function above is the other way, so the intrinsics need no warning.
// NOLINTBEGIN(portability-simd-intrinsics)

// Lane-wise addition, as _mm_add_epi32 does it; clang-tidy's check of that
// intrinsic reports one call at no place of the file, which no comment can
// quiet.
using lanes_u32 = std::uint32_t __attribute__((vector_size(16)));
inline __m128i add_lanes(__m128i a, __m128i b) noexcept {
    return reinterpret_cast<__m128i>(reinterpret_cast<lanes_u32>(a) + reinterpret_cast<lanes_u32>(b));
}

__attribute__((target("sha,sse4.1,ssse3"))) void blocks_sha_ni(sha256_state& state, const std::uint8_t* data,
                                                               std::size_t blocks) noexcept {
    const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xb1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1b);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);
    for (; blocks != 0; --blocks, data += 64) {
        const __m128i abef_before = abef, cdgh_before = cdgh;
        __m128i w[4];
        for (std::size_t i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byte_swap);
        // Unrolled (the pragma below), the four words stay in registers and
        // the test on g goes: the rounds then run at the latency of
        // sha256rnds2, about a sixth faster than the loop that gcc -O2 and
        // clang keep (1.8 against 2.2 GB/s on an AMD EPYC of family 26).
        const __m128i* const constants = reinterpret_cast<const __m128i*>(round_constants);
#if defined(__clang__)
#pragma clang loop unroll(full)
#else
#pragma GCC unroll 16
#endif
        for (std::size_t g = 0; g < 16; ++g) {
            const __m128i words = w[g & 3];
            __m128i msg = add_lanes(words, _mm_load_si128(constants + g));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
            if (g < 12) {
                // The words of group g + 4 from those of groups g to g + 3, into
                // the slot that group g leaves.
                __m128i next = _mm_sha256msg1_epu32(words, w[(g + 1) & 3]);
                next = add_lanes(next, _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4));
                w[g & 3] = _mm_sha256msg2_epu32(next, w[(g + 3) & 3]);
            }
            msg = _mm_shuffle_epi32(msg, 0x0e);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, msg);
        }
        abef = add_lanes(abef, abef_before);
        cdgh = add_lanes(cdgh, cdgh_before);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

// NOLINTEND(portability-simd-intrinsics)

bool has_sha_ni() noexcept {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    const bool sse = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    return sse && (ebx & bit_SHA) != 0;
}
#endif

// Fastest last, so the choice is the last entry the CPU can run.
constexpr sha256_kernel kernel_table[] = {
    {"portable", blocks_portable, always},
#if HEXARRAY_X86_KERNELS
    {"sha-ni", blocks_sha_ni, has_sha_ni},
#endif
};

}  // namespace

std::span<const sha256_kernel> all_sha256_kernels() noexcept { return kernel_table; }

const sha256_kernel& best_sha256_kernel() noexcept {
    // Constant-initialised, so the choice costs no static constructor; a race
    // between two first callers only makes both compute the same answer.
    static constinit std::atomic<const sha256_kernel*> chosen{nullptr};
    const sha256_kernel* k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        for (const sha256_kernel& candidate : kernel_table)
            if (candidate.supported()) k = &candidate;
        chosen.store(k, std::memory_order_relaxed);
    }
    return *k;
}

void sha256::update(std::span<const std::uint8_t> bytes) noexcept {
    length_ += bytes.size();
    if (pending_size_ != 0) {
        const std::size_t take = std::min(bytes.size(), pending_.size() - pending_size_);
        std::memcpy(pending_.data() + pending_size_, bytes.data(), take);
        pending_size_ += take;
        bytes = bytes.subspan(take);
        if (pending_size_ < pending_.size()) return;
        blocks_(state_, pending_.data(), 1);
        pending_size_ = 0;
    }
    const std::size_t whole = bytes.size() / 64;
    if (whole != 0) blocks_(state_, bytes.data(), whole);
    bytes = bytes.subspan(whole * 64);
    std::memcpy(pending_.data(), bytes.data(), bytes.size());
    pending_size_ = bytes.size();
}

std::array<std::uint8_t, 32> sha256::finish() noexcept {
    const std::uint64_t bits = length_ * 8;
    std::array<std::uint8_t, 72> tail{};
    tail[0] = 0x80;
    // The padding ends the message 8 bytes short of a block, where its length goes.
    const std::size_t zeros = (pending_size_ < 56 ? 56 : 120) - pending_size_;
    for (int i = 0; i < 8; ++i) tail[zeros + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    update({tail.data(), zeros + 8});
    std::array<std::uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    return digest;
}

sha256_hex sha256::finish_hex() noexcept {
    constexpr char digits[] = "0123456789abcdef";
    const std::array<std::uint8_t, 32> digest = finish();
    sha256_hex hex{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 0xf];
    }
    return hex;
}

}  // namespace hexarray::embed
