// Every kernel this CPU supports, and every SIMD kernel's step on its vector
// model (also those of kernels built only for other machines), on fuzzed
// bytes from a fuzzed position in fuzzed pieces, must write what the portable
// kernel writes for the whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "format.hpp"
#include "kernels/kernels.hpp"
#include "kernels/models.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hexarray;
    FuzzedDataProvider fdp(data, size);
    // Low positions and positions past 4 GiB; only the column matters, but
    // the sums must not wrap either.
    const std::uint64_t pos = fdp.ConsumeIntegral<std::uint32_t>() + (fdp.ConsumeBool() ? std::uint64_t{1} << 32 : 0);
    std::vector<std::size_t> pieces(fdp.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (auto& p : pieces) p = fdp.ConsumeIntegralInRange<std::size_t>(0, 600);
    const std::vector<std::uint8_t> bytes = fdp.ConsumeRemainingBytes<std::uint8_t>();

    std::vector<char> want(max_formatted_size(bytes.size()));
    want.resize(kernels::format_portable(bytes, pos, want.data()));

    // Exactly the text's size, so AddressSanitizer reports any byte written past it.
    std::vector<char> got(want.size());
    const auto check = [&](const kernel& k) {
        std::size_t done = 0, length = 0;
        for (std::size_t i = 0; done < bytes.size(); ++i) {
            const std::size_t n = i < pieces.size() ? std::min(pieces[i], bytes.size() - done) : bytes.size() - done;
            length += k.format({bytes.data() + done, n}, pos + done, got.data() + length);
            done += n;
        }
        if (length != want.size() || (length != 0 && std::memcmp(got.data(), want.data(), length) != 0))
            __builtin_trap();
    };
    for (const kernel& k : all_kernels())
        if (k.supported()) check(k);
    for (const kernel& k : kernels::model_kernels()) check(k);
    return 0;
}
