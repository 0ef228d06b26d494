// The formatting kernels, one per instruction set. Each has the kernel_fn
// signature and writes byte-for-byte what format_portable writes.
#pragma once

#include "../format.hpp"

namespace hexarray::kernels {

[[nodiscard]] std::size_t format_portable(std::span<const std::uint8_t> in, std::uint64_t pos, char* out) noexcept;

}  // namespace hexarray::kernels
