// What this x86-64 CPU and its operating system let the kernels use, read
// with cpuid and xgetbv when asked, so no start-up code runs for it.
#pragma once

#include <cstdint>

#include "../../format.hpp"

namespace hexarray::kernels::x86 {

// The registers that tell it, as cpuid and xgetbv return them, and 0 for any
// that cannot be read: a cpuid leaf past the CPU's highest, and XCR0 where the
// OS has not turned on OSXSAVE (xgetbv then faults).
struct cpu_registers {
    std::uint32_t leaf1_ecx;  // cpuid(1): OSXSAVE, AVX
    std::uint32_t leaf7_ebx;  // cpuid(7, 0): AVX2, AVX512F, AVX512BW
    std::uint32_t leaf7_ecx;  // cpuid(7, 0): AVX512VBMI
    std::uint64_t xcr0;       // xgetbv(0): the register state the OS saves on a context switch
};

// The extensions a CPU with these registers offers: each one the CPU has and
// whose registers the OS saves, so a thread that uses them keeps them.
[[nodiscard]] cpu_features decode(const cpu_registers& r) noexcept;

// decode() of this CPU's registers.
[[nodiscard]] cpu_features detect() noexcept;

}  // namespace hexarray::kernels::x86
