// The NEON kernel's step on the plain C++ model of its vector operations.
#include "../model/neon_model.hpp"
#include "../models.hpp"
#include "lines.hpp"

namespace hexarray::kernels {

std::size_t format_neon_model(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept {
    return format_in_groups(in, pos, out, bytes_per_line, neon::format_lines<model::neon_model>);
}

}  // namespace hexarray::kernels
