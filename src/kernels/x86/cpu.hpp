// What this x86-64 CPU and its operating system let the kernels use, read
// with cpuid and xgetbv when asked, so no start-up code runs for it.
#pragma once

namespace hexarray::kernels::x86 {

struct features {
    bool avx2;
    bool avx512bw;
    bool avx512vbmi;
};

[[nodiscard]] features detect() noexcept;

}  // namespace hexarray::kernels::x86
