// The AVX2 kernel's step on the plain C++ model of its vector operations.
#include "../model/vector_model.hpp"
#include "../models.hpp"
#include "lines.hpp"

namespace hexarray::kernels {

std::size_t format_avx2_model(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, bytes_per_line, avx2::format_lines<model::vector_model>);
}

}  // namespace hexarray::kernels
