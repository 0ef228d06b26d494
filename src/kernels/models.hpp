// Each SIMD kernel's own step run on the plain C++ model of its vector
// operations (model/) instead of the intrinsics. They write what the kernels
// write, on any CPU, so tests and fuzzers prove every kernel's step, tables
// and masks whatever the machine under them supports, and whichever kernels
// this binary has for its CPU. Slow, and never chosen by the tool: they live
// in a library of their own.
#pragma once

#include <span>

#include "../format.hpp"

namespace hexarray::kernels {

[[nodiscard]] std::size_t format_avx2_model(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;
[[nodiscard]] std::size_t format_avx512vbmi_model(std::span<const std::uint8_t> in, std::uint64_t pos,
                                                  char* out) noexcept;
[[nodiscard]] std::size_t format_neon_model(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;

// One entry for each SIMD kernel, on every architecture, under the kernel's
// own name; every entry is supported everywhere.
[[nodiscard]] std::span<const kernel> model_kernels() noexcept;

}  // namespace hexarray::kernels
