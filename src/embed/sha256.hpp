// SHA-256 of a stream of bytes, fed in pieces as a copy loop reads them. The
// block function is picked once for this CPU: the x86 SHA instructions where
// there are some, plain C++ elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace hexarray::embed {

using sha256_state = std::array<std::uint32_t, 8>;

// Runs the compression function over `blocks` whole 64-byte blocks.
using sha256_blocks_fn = void (*)(sha256_state& state, const std::uint8_t* data, std::size_t blocks) noexcept;

struct sha256_kernel {
    std::string_view name;
    sha256_blocks_fn blocks;
    bool (*supported)() noexcept;
};

// Every block function built into this binary, the portable one first.
[[nodiscard]] std::span<const sha256_kernel> all_sha256_kernels() noexcept;

// The fastest one this CPU runs, chosen on the first call.
[[nodiscard]] const sha256_kernel& best_sha256_kernel() noexcept;

// The digest as 64 lowercase hexadecimal digits, as sha256sum prints it.
using sha256_hex = std::array<char, 64>;

class sha256 {
public:
    explicit sha256(const sha256_kernel& kernel = best_sha256_kernel()) noexcept : blocks_(kernel.blocks) {}

    void update(std::span<const std::uint8_t> bytes) noexcept;
    [[nodiscard]] std::array<std::uint8_t, 32> finish() noexcept;
    [[nodiscard]] sha256_hex finish_hex() noexcept;

private:
    sha256_blocks_fn blocks_;
    sha256_state state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace hexarray::embed
