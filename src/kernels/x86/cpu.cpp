#include "cpu.hpp"

#include <cpuid.h>

namespace hexarray::kernels::x86 {
namespace {

constexpr std::uint64_t ymm_state = 0x6;   // SSE and AVX registers
constexpr std::uint64_t zmm_state = 0xe6;  // those, opmasks and the upper ZMM registers

cpu_registers read_registers() noexcept {
    cpu_registers r{};
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return r;
    r.leaf1_ecx = ecx;
    if ((ecx & bit_OSXSAVE) != 0) {
        std::uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        r.xcr0 = (std::uint64_t{hi} << 32) | lo;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        r.leaf7_ebx = ebx;
        r.leaf7_ecx = ecx;
    }
    return r;
}

}  // namespace

cpu_features decode(const cpu_registers& r) noexcept {
    // Without OSXSAVE the OS saves no AVX state, whatever XCR0 is taken to be.
    if ((r.leaf1_ecx & bit_OSXSAVE) == 0 || (r.leaf1_ecx & bit_AVX) == 0) return 0;
    if ((r.xcr0 & ymm_state) != ymm_state) return 0;
    cpu_features f = 0;
    if ((r.leaf7_ebx & bit_AVX2) != 0) f |= feature::avx2;
    if ((r.xcr0 & zmm_state) == zmm_state) {
        if ((r.leaf7_ebx & bit_AVX512F) != 0) f |= feature::avx512f;
        if ((r.leaf7_ebx & bit_AVX512BW) != 0) f |= feature::avx512bw;
        if ((r.leaf7_ecx & bit_AVX512VBMI) != 0) f |= feature::avx512vbmi;
    }
    return f;
}

cpu_features detect() noexcept { return decode(read_registers()); }

}  // namespace hexarray::kernels::x86
