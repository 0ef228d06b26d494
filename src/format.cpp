// The kernel table and the one place that picks a kernel for this CPU.
#include "format.hpp"

#include <array>
#include <atomic>

#include "kernels/kernels.hpp"

namespace hexarray {
namespace {

constexpr bool always() noexcept { return true; }

// Fastest last, so the choice is the last supported entry.
constexpr std::array kernel_table {
    kernel{"portable", kernels::format_portable, always},
#if HEXARRAY_X86_KERNELS
        kernel{"avx2", kernels::format_avx2, kernels::avx2_supported},
        kernel{"avx512vbmi", kernels::format_avx512vbmi, kernels::avx512vbmi_supported},
#endif
#if HEXARRAY_NEON_KERNELS
        kernel{"neon", kernels::format_neon, kernels::neon_supported},
#endif
};

const kernel& choose_kernel() noexcept {
    const kernel* chosen = &kernel_table[0];
    for (const kernel& k : kernel_table)
        if (k.supported()) chosen = &k;
    return *chosen;
}

}  // namespace

std::span<const kernel> all_kernels() noexcept { return kernel_table; }

const kernel& best_kernel() noexcept {
    // Constant-initialised, so the choice costs no static constructor; a race
    // between two first callers only makes both compute the same answer.
    static constinit std::atomic<const kernel*> chosen{nullptr};
    const kernel* k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = &choose_kernel();
        chosen.store(k, std::memory_order_relaxed);
    }
    return *k;
}

std::size_t format(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return best_kernel().format(in, pos, out);
}

}  // namespace hexarray
