// The AVX-512 VBMI kernel's step on the plain C++ model of its vector operations.
#include "../model/vector_model.hpp"
#include "../models.hpp"
#include "groups.hpp"

namespace hexarray::kernels {

std::size_t format_avx512vbmi_model(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, avx512vbmi::group_bytes, avx512vbmi::format_groups<model::vector_model>);
}

}  // namespace hexarray::kernels
