// SHA-256 of hexarray-embed, each block function on its own: the digests of
// FIPS 180-2's examples, and sha256sum's on random data fed in odd pieces.
#include "embed/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "embed_test_support.hpp"
#include "reference.hpp"

namespace hexarray::embed {
namespace {

// Hashes the bytes through one kernel, in updates of at most `piece` bytes. The default makes a
// single update of the whole message; an empty message gets no update, so its digest comes from
// finish_hex alone.
std::string hex_of(const std::string& bytes, const sha256_kernel& kernel, std::size_t piece = SIZE_MAX) {
    sha256 h(kernel);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The last step is cut to what is left, so `at` lands on the size exactly: 1000 bytes in
    // pieces of 65 are 15 full updates and one of 25.
    for (std::size_t at = 0; at < bytes.size(); at += std::min(piece, bytes.size() - at))
        h.update({data + at, std::min(piece, bytes.size() - at)});
    const sha256_hex hex = h.finish_hex();
    return {hex.data(), hex.size()};
}

class Sha256Kernel : public ::testing::TestWithParam<sha256_kernel> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so no instruction this CPU lacks is
        // reached.
        if (!GetParam().supported()) GTEST_SKIP() << GetParam().name << " does not run on this CPU";
    }
};

struct vector_case {
    std::string message;
    std::string_view digest;
};

TEST_P(Sha256Kernel, KnownVectors) {
    const vector_case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const vector_case& c : cases) {
        // Whole, and in pieces that straddle the blocks and the padding.
        for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{63}, std::size_t{65}}) {
            // Byte by byte, the longest message would take a million updates for each kernel.
            if (piece == 1 && c.message.size() > 100000) continue;
            EXPECT_EQ(hex_of(c.message, GetParam(), piece), c.digest)
                << "length " << c.message.size() << ", pieces of " << piece;
        }
    }
}

// sha256sum's digest of `bytes`, from a file of them.
std::string sha256sum_of(const std::string& bytes) {
    // mkdtemp writes the folder's name over the X's in place, so the string must be writable.
    std::string folder = (std::filesystem::temp_directory_path() / "hexarray-sha256-XXXXXX").string();
    EXPECT_NE(mkdtemp(folder.data()), nullptr);
    testing::write_file(folder + "/bytes", bytes);
    // The folder is also the scratch for the program's caught output, so it can go only after the
    // sum is read.
    std::string sum = testing::sha256sum_of(folder + "/bytes", folder);
    std::filesystem::remove_all(folder);
    return sum;
}

TEST_P(Sha256Kernel, AgreesWithSha256sumOnEveryLengthNearTheBlockEdges) {
    // Lengths around the 55/56/64-byte edges of the padding, and a few
    // larger ones that run many blocks in one call.
    for (const std::size_t n : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 65536, 1048579}) {
        const std::vector<std::uint8_t> v = testing::random_bytes(n, static_cast<std::uint32_t>(n));
        const std::string bytes(v.begin(), v.end());
        const std::string want = sha256sum_of(bytes);
        EXPECT_EQ(hex_of(bytes, GetParam()), want) << "length " << n;
        // 4099 is no multiple of 64, so updates start and end inside blocks.
        EXPECT_EQ(hex_of(bytes, GetParam(), 4099), want) << "length " << n << " in pieces of 4099";
    }
}

// The two ends come from separate calls, which must therefore give the same sequence.
INSTANTIATE_TEST_SUITE_P(All, Sha256Kernel,
                         ::testing::ValuesIn(all_sha256_kernels().begin(), all_sha256_kernels().end()),
                         [](const auto& info) {
                             std::string name(info.param.name);
                             // GoogleTest refuses a dash in a parameter's name.
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(Sha256Choice, TakesTheLastKernelThisCpuRuns) {
    const sha256_kernel* want = nullptr;
    // No break: a later supported kernel replaces an earlier one, so the list's order is the
    // preference.
    for (const sha256_kernel& k : all_sha256_kernels())
        if (k.supported()) want = &k;
    // Addresses are compared, so the choice must be the list's own element and not a copy.
    EXPECT_EQ(&best_sha256_kernel(), want);
}

}  // namespace
}  // namespace hexarray::embed
