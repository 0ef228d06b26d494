#include "cpu.hpp"

#include <cpuid.h>

#include <cstdint>

namespace hexarray::kernels::x86 {
namespace {

// The register state the OS saves on a context switch (XCR0).
std::uint64_t saved_state() noexcept {
    std::uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (std::uint64_t{edx} << 32) | eax;
}

constexpr std::uint64_t ymm_state = 0x6;   // SSE and AVX registers
constexpr std::uint64_t zmm_state = 0xe6;  // those, opmasks and the upper ZMM registers

}  // namespace

features detect() noexcept {
    features f{};
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return f;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    if (!osxsave || !avx) return f;
    const std::uint64_t state = saved_state();
    if ((state & ymm_state) != ymm_state) return f;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return f;
    f.avx2 = (ebx & bit_AVX2) != 0;
    if ((state & zmm_state) == zmm_state && (ebx & bit_AVX512F) != 0) {
        f.avx512bw = (ebx & bit_AVX512BW) != 0;
        f.avx512vbmi = f.avx512bw && (ecx & bit_AVX512VBMI) != 0;
    }
    return f;
}

}  // namespace hexarray::kernels::x86
