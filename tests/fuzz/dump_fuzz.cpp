// The copy loop against a source and sink that the fuzzer scripts: short
// counts, EINTR, EAGAIN, an early end and errors at any point. The text
// written must be exactly that of the bytes delivered, and the failure
// reported the one injected.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <memory>

#include "fake_io.hpp"
#include "kernels/kernels.hpp"
#include "reference.hpp"
#include "stream.hpp"

namespace {

using namespace hexarray;
using testing::fake_io;

testing::step fuzzed_step(FuzzedDataProvider& fdp) {
    static constexpr int errors[] = {EINTR, EAGAIN, EWOULDBLOCK, EIO, ENOSPC, EPIPE, EBADF};
    if (fdp.ConsumeIntegralInRange(0, 3) == 0) return testing::fail(fdp.PickValueInArray(errors));
    return testing::up_to(fdp.ConsumeIntegralInRange<std::size_t>(0, 1 << 19));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto buffers = std::make_unique<dump_buffers>();
    FuzzedDataProvider fdp(data, size);
    fake_io io;
    const fake_io::use in_use(io);
    for (std::size_t i = fdp.ConsumeIntegralInRange(0, 12); i > 0; --i) io.reads.push_back(fuzzed_step(fdp));
    for (std::size_t i = fdp.ConsumeIntegralInRange(0, 12); i > 0; --i) io.writes.push_back(fuzzed_step(fdp));
    for (std::size_t i = fdp.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        static constexpr int polls[] = {0, EINTR, EINVAL};
        io.polls.push_back(fdp.PickValueInArray(polls));
    }
    const std::uint64_t limit = fdp.ConsumeBool() ? until_end : fdp.ConsumeIntegralInRange<std::uint64_t>(0, 1 << 20);
    // Random data, mostly short, now and then long enough to cross blocks.
    const std::size_t most = fdp.ConsumeIntegralInRange(0, 63) == 0 ? 2 * read_block_size + 100 : 4096;
    io.source =
        testing::random_bytes(fdp.ConsumeIntegralInRange<std::size_t>(0, most), fdp.ConsumeIntegral<std::uint32_t>());

    const dump_result result = dump(3, 4, limit, *buffers, testing::fake_calls);

    // The portable kernel is the reference here: the unit tests hold it to
    // snprintf, and it is fast enough to leave the fuzzer its speed.
    std::string want(max_formatted_size(io.read_pos), '\0');
    want.resize(kernels::format_portable({io.source.data(), io.read_pos}, 0, want.data()));
    switch (io.injected) {
        case fake_io::fault::none:
            if (result != dump_result::ok || io.sink != want) __builtin_trap();
            // A clean run stops at the limit or at the end of the input and not before.
            if (!io.ended_early && io.read_pos != std::min<std::uint64_t>(limit, io.source.size())) __builtin_trap();
            break;
        case fake_io::fault::read:
            if (result != dump_result::read_failed || io.sink != want) __builtin_trap();
            break;
        case fake_io::fault::write:
            if (result != dump_result::write_failed || want.compare(0, io.sink.size(), io.sink) != 0 ||
                io.sink.size() > want.size())
                __builtin_trap();
            break;
    }
    return 0;
}
