#include "models.hpp"

#include <array>

namespace hexarray::kernels {
namespace {

constexpr bool everywhere() noexcept { return true; }

#if HEXARRAY_X86_KERNELS
constexpr std::array model_table{
    kernel{"avx2", format_avx2_model, everywhere},
    kernel{"avx512vbmi", format_avx512vbmi_model, everywhere},
};
#else
constexpr std::array<kernel, 0> model_table{};
#endif

}  // namespace

std::span<const kernel> model_kernels() noexcept { return model_table; }

}  // namespace hexarray::kernels
