#include "models.hpp"

#include <array>

namespace hexarray::kernels {
namespace {

constexpr bool everywhere() noexcept { return true; }

constexpr std::array model_table{
    kernel{"avx2", format_avx2_model, everywhere},
    kernel{"avx512vbmi", format_avx512vbmi_model, everywhere},
    kernel{"neon", format_neon_model, everywhere},
};

}  // namespace

std::span<const kernel> model_kernels() noexcept { return model_table; }

}  // namespace hexarray::kernels
