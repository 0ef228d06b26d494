// Each SIMD kernel's own step run on the plain C++ model of its vector
// operations (model/vector_model.hpp) instead of the intrinsics. They write
// what the kernels write, on any CPU, so tests and fuzzers prove every
// kernel's step, tables and masks whatever the machine under them supports.
// Slow, and never chosen by the tool: they live in a library of their own.
#pragma once

#include <span>

#include "../format.hpp"

namespace hexarray::kernels {

#if HEXARRAY_X86_KERNELS
[[nodiscard]] std::size_t format_avx2_model(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;
[[nodiscard]] std::size_t format_avx512vbmi_model(std::span<const std::uint8_t> in, std::uint64_t pos,
                                                  char* out) noexcept;
#endif

// One entry for each kernel in all_kernels() that has a model, under the
// kernel's own name; every entry is supported everywhere.
[[nodiscard]] std::span<const kernel> model_kernels() noexcept;

}  // namespace hexarray::kernels
