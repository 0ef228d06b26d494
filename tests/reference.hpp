// The output format written the obvious way, for checking everything else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace hexarray::testing {

// The newline goes before an element, where its position is a multiple of 16, so a text from 0
// starts with one and ends without: 17 bytes give 17 * 6 + 2 = 104 characters.
inline std::string reference_text(std::span<const std::uint8_t> bytes, std::uint64_t pos = 0) {
    std::string text;
    char element[8];
    for (const std::uint8_t b : bytes) {
        if (pos++ % 16 == 0) text += '\n';
        (void)std::snprintf(element, sizeof element, "0x%02x, ", static_cast<unsigned>(b));
        text += element;
    }
    return text;
}

inline std::string reference_text(const std::string& bytes) {
    return reference_text({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// The standard fixes the output of mt19937, so a seed gives the same bytes with any library.
inline std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

}  // namespace hexarray::testing
