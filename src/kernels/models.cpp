/*
 * Lists the model kernels in one constant table; their zero `needs` makes runs_on true for every
 * CPU.
 */
#include "models.hpp"

#include <array>

namespace hexarray::kernels {
namespace {

constexpr std::array model_table{
    kernel{"avx2", format_avx2_model, 0},
    kernel{"avx512vbmi", format_avx512vbmi_model, 0},
    kernel{"neon", format_neon_model, 0},
};

}  // namespace

std::span<const kernel> model_kernels() noexcept { return model_table; }

}  // namespace hexarray::kernels
