// Input bytes per second of every kernel this CPU supports, at several sizes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "format.hpp"

namespace {

void format_block(benchmark::State& state, const hexarray::kernel* k) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> in(n);
    // A fixed seed gives every kernel the same input at a given size.
    std::mt19937 gen(1);
    for (auto& b : in) b = static_cast<std::uint8_t>(gen());
    std::vector<char> out(hexarray::max_formatted_size(n));
    for (auto _ : state) {
        // Keeps the compiler from dropping the call or its stores to out, which nothing reads.
        benchmark::DoNotOptimize(k->format(in, 0, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

// Runs during static initialisation, so the benchmarks exist before main looks for them. Sizes go
// up eightfold from 64 bytes: 512, 4096, 32768, 262144, 2097152.
const bool registered = [] {
    for (const hexarray::kernel& k : hexarray::all_kernels())
        if (k.supported())
            benchmark::RegisterBenchmark(std::string(k.name).c_str(), format_block, &k)
                ->RangeMultiplier(8)
                ->Range(64, 1 << 21);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
