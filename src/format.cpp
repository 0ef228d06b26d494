// The kernel table and the one place that picks a kernel for this CPU.
#include "format.hpp"

#include <array>
#include <atomic>

#include "kernels/kernels.hpp"
#if HEXARRAY_X86_KERNELS
#include "kernels/x86/cpu.hpp"
#endif

namespace hexarray {
namespace {

// Fastest last, so the choice is the last entry the CPU can run.
constexpr std::array kernel_table {
    kernel{"portable", kernels::format_portable, 0},
#if HEXARRAY_X86_KERNELS
        kernel{"avx2", kernels::format_avx2, feature::avx2},
        kernel{"avx512vbmi", kernels::format_avx512vbmi, feature::avx512f | feature::avx512bw | feature::avx512vbmi},
#endif
#if HEXARRAY_NEON_KERNELS
        kernel{"neon", kernels::format_neon, 0},
#endif
};

}  // namespace

cpu_features this_cpu() noexcept {
#if HEXARRAY_X86_KERNELS
    return kernels::x86::detect();
#else
    return 0;
#endif
}

std::span<const kernel> all_kernels() noexcept { return kernel_table; }

const kernel& best_kernel_for(cpu_features cpu) noexcept {
    const kernel* chosen = &kernel_table[0];
    for (const kernel& k : kernel_table)
        if (k.runs_on(cpu)) chosen = &k;
    return *chosen;
}

const kernel& best_kernel() noexcept {
    // Constant-initialised, so the choice costs no static constructor; a race
    // between two first callers only makes both compute the same answer.
    static constinit std::atomic<const kernel*> chosen{nullptr};
    const kernel* k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = &best_kernel_for(this_cpu());
        chosen.store(k, std::memory_order_relaxed);
    }
    return *k;
}

std::size_t format(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return best_kernel().format(in, pos, out);
}

}  // namespace hexarray
