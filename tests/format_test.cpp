#include "format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "kernels/kernels.hpp"
#include "kernels/models.hpp"
#include "reference.hpp"
#include "same_text.hpp"
#if HEXARRAY_X86_KERNELS
#include <cpuid.h>

#include "kernels/x86/cpu.hpp"
#endif
#include "stream.hpp"

namespace hexarray {
namespace {

using testing::random_bytes;
using testing::reference_text;
using testing::same_text;

std::vector<const kernel*> supported_kernels() {
    std::vector<const kernel*> ks;
    for (const kernel& k : all_kernels())
        if (k.supported()) ks.push_back(&k);
    return ks;
}

const kernel* model_of(const kernel& k) {
    for (const kernel& m : kernels::model_kernels())
        if (m.name == k.name) return &m;
    return nullptr;
}

// One way to run a kernel: its own code on this CPU, or its step on the
// vector model, which runs anywhere.
struct kernel_run {
    const kernel* k;
    bool on_model;
};

bool in_this_binary(const kernel& m) {
    for (const kernel& k : all_kernels())
        if (k.name == m.name) return true;
    return false;
}

// Every kernel of this binary on the CPU, each followed by its model, then
// the models of the kernels built only for other machines.
std::vector<kernel_run> every_kernel_run() {
    std::vector<kernel_run> runs;
    for (const kernel& k : all_kernels()) {
        runs.push_back({&k, false});
        if (const kernel* m = model_of(k)) runs.push_back({m, true});
    }
    for (const kernel& m : kernels::model_kernels())
        if (!in_this_binary(m)) runs.push_back({&m, true});
    return runs;
}

void PrintTo(const kernel_run& r, std::ostream* os) {
    *os << r.k->name << (r.on_model ? " on the model" : " on the CPU");
}

class KernelTest : public ::testing::TestWithParam<kernel_run> {
protected:
    void SetUp() override {
        if (!GetParam().k->supported()) GTEST_SKIP() << GetParam().k->name << " is not supported by this CPU";
    }

    // Runs the kernel into a buffer with guard bytes on both sides and checks
    // that it wrote exactly the reference text and nothing around it. The
    // callers stop at the first case that fails: a broken kernel fails most.
    void expect_formats(std::span<const std::uint8_t> in, std::uint64_t pos) const {
        const std::string want = reference_text(in, pos);
        constexpr std::size_t guard = 64;
        std::vector<char> buf(guard + max_formatted_size(in.size()) + guard, '\x7f');
        const std::size_t n = GetParam().k->format(in, pos, buf.data() + guard);
        ASSERT_EQ(n, want.size()) << "size " << in.size() << " at " << pos;
        ASSERT_EQ(n, formatted_size(in.size(), pos));
        ASSERT_TRUE(same_text({buf.data() + guard, n}, want)) << "size " << in.size() << " at " << pos;
        for (std::size_t i = 0; i < guard; ++i) ASSERT_EQ(buf[i], '\x7f') << "wrote before the buffer";
        for (std::size_t i = guard + n; i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x7f') << "wrote past the text";
    }
};

TEST(Format, KnownTexts) {
    struct case_t {
        std::vector<std::uint8_t> in;
        std::uint64_t pos;
        std::string want;
    };
    const case_t cases[] = {
        {{}, 0, ""},
        {{'a', 'b', 'c'}, 0, "\n0x61, 0x62, 0x63, "},
        {{0x00}, 0, "\n0x00, "},
        {{0xff, 0x80, 0x7f}, 0, "\n0xff, 0x80, 0x7f, "},
        {{0x0a}, 5, "0x0a, "},                 // mid-line: no newline of its own
        {{0x01, 0x02}, 15, "0x01, \n0x02, "},  // the line breaks between them
        {{0xab}, (std::uint64_t{1} << 32), "\n0xab, "},
    };
    for (const auto& c : cases) {
        std::string out(max_formatted_size(c.in.size()), '\0');
        out.resize(format(c.in, c.pos, out.data()));
        EXPECT_EQ(out, c.want);
    }
}

TEST(Format, SizeFollowsTheLineRule) {
    // 6 characters a byte plus a newline ahead of each line, from position 0.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 32u, 33u, 1000u})
        EXPECT_EQ(formatted_size(n, 0), 6 * n + (n + 15) / 16) << n;
    EXPECT_EQ(formatted_size(16, 0), 97u);
    EXPECT_EQ(formatted_size(17, 0), 104u);
    EXPECT_EQ(formatted_size(1, 3), 6u);
    EXPECT_EQ(formatted_size(13, 3), 78u);
    EXPECT_EQ(formatted_size(14, 3), 85u);
    for (std::uint64_t pos = 0; pos < 40; ++pos)
        for (std::size_t n = 0; n < 70; ++n) EXPECT_LE(formatted_size(n, pos), max_formatted_size(n));
}

TEST_P(KernelTest, SizesAndPositionsAroundLinesAndBlocks) {
    // Around whole lines, the SIMD kernels' steps and the copy loop's blocks.
    std::vector<std::size_t> sizes{0};
    for (std::size_t base : {16u, 32u, 48u, 64u, 96u, 128u, 192u, 256u, 388u, 4096u})
        sizes.insert(sizes.end(), {base - 1, base, base + 1});
    sizes.insert(sizes.end(), {read_block_size - 1, read_block_size, read_block_size + 1});
    const std::uint64_t four_gib = std::uint64_t{1} << 32;
    const std::uint64_t positions[] = {0, 1, 7, 15, 16, 17, 31, 63, 64, 65, four_gib - 1, four_gib, four_gib + 9};
    const auto data = random_bytes(read_block_size + 1, 1);
    for (std::size_t n : sizes)
        for (std::uint64_t pos : positions) ASSERT_NO_FATAL_FAILURE(expect_formats({data.data(), n}, pos));
}

TEST_P(KernelTest, EveryByteValueAtEveryColumn) {
    // Rising then falling, so every value meets every column and neighbour pattern.
    std::vector<std::uint8_t> all(512);
    std::iota(all.begin(), all.begin() + 256, 0);
    std::reverse_copy(all.begin(), all.begin() + 256, all.begin() + 256);
    for (std::uint64_t pos = 0; pos < 16; ++pos) ASSERT_NO_FATAL_FAILURE(expect_formats(all, pos));
}

TEST_P(KernelTest, RandomSplitsJoinToTheWholeText) {
    const auto data = random_bytes(200000, 2);
    const std::string want = reference_text(data);
    std::mt19937 gen(3);
    for (int round = 0; round < 20; ++round) {
        std::string got;
        std::size_t pos = 0;
        std::vector<char> buf;
        while (pos < data.size()) {
            // Mostly short pieces, now and then a long one.
            const std::size_t cap = gen() % 8 == 0 ? 20000 : 300;
            const std::size_t n = std::min<std::size_t>(gen() % cap + 1, data.size() - pos);
            buf.resize(max_formatted_size(n));
            got.append(buf.data(), GetParam().k->format({data.data() + pos, n}, pos, buf.data()));
            pos += n;
        }
        ASSERT_TRUE(same_text(got, want)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, KernelTest, ::testing::ValuesIn(every_kernel_run()), [](const auto& info) {
    return std::string(info.param.k->name) + (info.param.on_model ? "_model" : "_cpu");
});

TEST(Kernels, EverySimdKernelIsProvedOnAnyCpu) {
    // Which kernels this run proves where, for the log; a SIMD kernel with no
    // model would go untested on every machine without its instruction set.
    const auto row = [](std::string_view name, const char* cpu, const char* model) {
        std::printf("%-12.*s %-14s %s\n", static_cast<int>(name.size()), name.data(), cpu, model);
    };
    row("kernel", "on this CPU", "on the model");
    for (const kernel& k : all_kernels()) {
        const bool portable = k.name == "portable";
        row(k.name, k.supported() ? "yes" : "no", portable ? "-" : model_of(k) != nullptr ? "yes" : "no");
        if (!portable) {
            EXPECT_NE(model_of(k), nullptr) << k.name << " has no model";
        }
    }
    for (const kernel& m : kernels::model_kernels())
        if (!in_this_binary(m)) row(m.name, "no", "yes");
}

// What the kernel table must hold, in order, taken from kernels.hpp and the
// compiler's own CPU detection rather than from the table itself.
struct expected_kernel {
    std::string_view name;
    kernel_fn format;
    bool on_this_cpu;
};

std::vector<expected_kernel> expected_kernels() {
    std::vector<expected_kernel> ks{{"portable", kernels::format_portable, true}};
#if HEXARRAY_X86_KERNELS
    __builtin_cpu_init();
    ks.push_back({"avx2", kernels::format_avx2, __builtin_cpu_supports("avx2") != 0});
    ks.push_back({"avx512vbmi", kernels::format_avx512vbmi,
                  __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
                      __builtin_cpu_supports("avx512vbmi") != 0});
#endif
#if HEXARRAY_NEON_KERNELS
    ks.push_back({"neon", kernels::format_neon, true});
#endif
    return ks;
}

TEST(Kernels, EachEntryIsItsOwnKernelAndTheFastestOneTheCpuHasIsChosen) {
    // A wrong entry still writes the right text, only slower or never: the
    // _cpu tests of a kernel that wrongly says no are skipped, not failed.
    const auto want = expected_kernels();
    const auto got = all_kernels();
    ASSERT_EQ(got.size(), want.size());
    const expected_kernel* fastest = nullptr;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].format, want[i].format) << "the entry runs another kernel";
        EXPECT_EQ(got[i].supported(), want[i].on_this_cpu) << "the entry disagrees with the compiler's CPU detection";
        if (want[i].on_this_cpu) fastest = &want[i];
    }
    ASSERT_NE(fastest, nullptr);
    EXPECT_EQ(best_kernel().name, fastest->name);
}

TEST(Format, PortableKernelComesFirstAndIsChosenOnlyWithoutBetter) {
    const auto ks = all_kernels();
    ASSERT_FALSE(ks.empty());
    EXPECT_EQ(ks[0].name, "portable");
    EXPECT_TRUE(ks[0].supported());
    EXPECT_TRUE(best_kernel().supported());
    EXPECT_EQ(&best_kernel(), supported_kernels().back());
}

#if HEXARRAY_X86_KERNELS
TEST(CpuFeatures, AgreeWithTheCompilersOwnDetection) {
    __builtin_cpu_init();
    const cpu_features f = kernels::x86::detect();
    EXPECT_EQ((f & feature::avx2) != 0, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ((f & feature::avx512f) != 0, __builtin_cpu_supports("avx512f") != 0);
    EXPECT_EQ((f & feature::avx512bw) != 0, __builtin_cpu_supports("avx512bw") != 0);
    EXPECT_EQ((f & feature::avx512vbmi) != 0, __builtin_cpu_supports("avx512vbmi") != 0);
    EXPECT_EQ(f, this_cpu());
}

// What cpuid and xgetbv say on each kind of machine, and which kernels it
// may then run: a kernel chosen past what the CPU or its OS offers dies of
// SIGILL there, which no test on a machine with every extension would see.
TEST(CpuFeatures, EachCpuRunsOnlyTheKernelsItCanAndGetsTheFastest) {
    using kernels::x86::cpu_registers;
    constexpr std::uint32_t avx = bit_OSXSAVE | bit_AVX;
    constexpr std::uint32_t avx512 = bit_AVX2 | bit_AVX512F | bit_AVX512BW;
    constexpr std::uint64_t sse_avx = 0x7, with_zmm = 0x2e7;  // x87, SSE, AVX; and opmasks, ZMM, PKRU
    const struct {
        const char* cpu;
        cpu_registers registers;
        std::vector<std::string_view> runs;
    } cases[] = {
        {"a Pentium without AVX", {bit_OSXSAVE, 0, 0, 0x3}, {"portable"}},
        {"AVX2 reported with AVX hidden, as by a hypervisor", {bit_OSXSAVE, bit_AVX2, 0, sse_avx}, {"portable"}},
        {"Haswell: AVX2", {avx, bit_AVX2, 0, sse_avx}, {"portable", "avx2"}},
        {"Skylake-X: AVX-512F and BW without VBMI", {avx, avx512, 0, with_zmm}, {"portable", "avx2"}},
        {"Ice Lake: AVX-512 VBMI", {avx, avx512, bit_AVX512VBMI, with_zmm}, {"portable", "avx2", "avx512vbmi"}},
        {"Ice Lake, the OS saving no ZMM state", {avx, avx512, bit_AVX512VBMI, sse_avx}, {"portable", "avx2"}},
        {"Ice Lake, the OS saving no YMM state", {avx, avx512, bit_AVX512VBMI, 0x3}, {"portable"}},
        {"Ice Lake without OSXSAVE", {bit_AVX, avx512, bit_AVX512VBMI, with_zmm}, {"portable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cpu);
        const cpu_features cpu = kernels::x86::decode(c.registers);
        std::vector<std::string_view> runs;
        for (const kernel& k : all_kernels())
            if (k.runs_on(cpu)) runs.push_back(k.name);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(best_kernel_for(cpu).name, c.runs.back());
    }
}
#endif

}  // namespace
}  // namespace hexarray
