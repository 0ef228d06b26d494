/*
 * Runs dump() on a fake_io that holds the input, the scripted results of the calls and the
 * collected output, so faults happen at chosen points without real descriptors. A test fills in
 * the fake, puts it in use, calls dump() with fake_calls, then compares the sink with
 * reference_text() of the bytes that should have arrived. Most fault cases are rows of one table;
 * pipe growth and a limit past 4 GiB have their own tests, and block_size_for() is checked
 * directly.
 */
#include "stream.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fake_io.hpp"
#include "reference.hpp"
#include "same_text.hpp"

namespace hexarray {
namespace {

using testing::fail;
using testing::fake_calls;
using testing::fake_io;
using testing::random_bytes;
using testing::reference_text;
using testing::same_text;
using testing::step;
using testing::up_to;

// The table's rows fill these fields by position, so a field added or moved here means changing
// the rows too.
struct dump_case {
    const char* name;
    std::size_t source_size;
    std::uint64_t limit;
    std::deque<step> reads;
    std::deque<step> writes;
    // Set for the one-byte writes, whose 3000 input bytes make 18188 characters of text, too many
    // to script one by one.
    bool repeat_last_write;
    // Results of successive polls, 0 or an errno. With {EINTR, 0} a single EAGAIN leads to two
    // polls, as the interrupted one is repeated.
    std::deque<int> polls;
    dump_result want_result;
    std::size_t want_bytes;  // how many source bytes the sink must show
    // The events waited for, in order. A loop that retried at once instead of polling would
    // deliver the same text, and only this would show it.
    std::vector<short> want_polls;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const dump_case& c, std::ostream* os) { *os << c.name; }

class DumpTest : public ::testing::TestWithParam<dump_case> {};

TEST_P(DumpTest, DeliversExactlyTheBytesRead) {
    const dump_case& c = GetParam();
    fake_io io;
    io.source = random_bytes(c.source_size, 7);
    io.reads = c.reads;
    io.writes = c.writes;
    io.repeat_last_write = c.repeat_last_write;
    io.polls = c.polls;
    // The call to dump() gets fake_calls but not `io`, so the fake has to be in use before it and
    // until it returns.
    const fake_io::use in_use(io);
    auto buffers = std::make_unique<dump_buffers>();

    EXPECT_EQ(dump(3, 4, c.limit, *buffers, fake_calls), c.want_result);

    // Bytes read before a read error must still be written: reads of 100 and 37 ahead of EIO make
    // want_bytes 137. After a write error want_bytes is only an upper bound.
    const std::string want = reference_text({io.source.data(), c.want_bytes});
    if (c.want_result == dump_result::write_failed) {
        // Whatever got out before the failure is a true prefix of the text.
        EXPECT_LE(io.sink.size(), want.size());
        // If the sink is too long, substr() stops at the end of `want`, so the comparison fails
        // too instead of throwing.
        EXPECT_TRUE(same_text(io.sink, want.substr(0, io.sink.size())));
    } else {
        EXPECT_TRUE(same_text(io.sink, want));
    }
    EXPECT_EQ(io.polled, c.want_polls);
}

constexpr std::size_t big = 3 * read_block_size + 12345;

// One row a case; kept as a table rather than reflowed.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, DumpTest,
    ::testing::Values(
        dump_case{"WholeInputToTheEnd", big, until_end, {}, {}, false, {}, dump_result::ok, big, {}},
        dump_case{"EmptyInput", 0, until_end, {}, {}, false, {}, dump_result::ok, 0, {}},
        dump_case{"ReadsAKnownSizeToItsEnd", big, big, {}, {}, false, {}, dump_result::ok, big, {}},
        dump_case{"StopsAtTheMeasuredSize", big, 100000, {}, {}, false, {}, dump_result::ok, 100000, {}},
        dump_case{"EndsEarlyWhenTheInputShrank", 5000, 100000, {}, {}, false, {}, dump_result::ok, 5000, {}},
        dump_case{"ShortReadsKeepTheLinePosition", 5000, until_end,
                  {up_to(1), up_to(7), up_to(15), up_to(3), up_to(16), up_to(33), up_to(1)}, {}, false, {},
                  dump_result::ok, 5000, {}},
        dump_case{"InterruptedReadsAndWritesGoOn", big, until_end, {fail(EINTR), up_to(10), fail(EINTR)},
                  {fail(EINTR), up_to(5), fail(EINTR), fail(EINTR)}, false, {}, dump_result::ok, big, {}},
        dump_case{"OneBytePartialWrites", 3000, until_end, {}, {up_to(1)}, true, {}, dump_result::ok, 3000, {}},
        dump_case{"WaitsWhenOutputWouldBlock", 1000, until_end, {}, {up_to(10), fail(EAGAIN), fail(EAGAIN)},
                  false, {}, dump_result::ok, 1000, {POLLOUT, POLLOUT}},
        dump_case{"WaitGoesOnAfterAnInterruptedPoll", 1000, until_end, {}, {up_to(10), fail(EAGAIN)}, false,
                  {EINTR, 0}, dump_result::ok, 1000, {POLLOUT, POLLOUT}},
        dump_case{"WaitsWhenInputWouldBlock", 1000, until_end, {fail(EAGAIN), up_to(10), fail(EWOULDBLOCK)}, {},
                  false, {}, dump_result::ok, 1000, {POLLIN, POLLIN}},
        dump_case{"ReadErrorAfterSomeData", big, until_end, {up_to(100), up_to(37), fail(EIO)}, {}, false, {},
                  dump_result::read_failed, 137, {}},
        dump_case{"ReadErrorAtOnce", big, until_end, {fail(EIO)}, {}, false, {}, dump_result::read_failed, 0, {}},
        dump_case{"WriteErrorAfterSomeText", big, until_end, {}, {up_to(1000), fail(ENOSPC)}, false, {},
                  dump_result::write_failed, big, {}},
        dump_case{"BrokenPipe", big, until_end, {}, {fail(EPIPE)}, false, {}, dump_result::write_failed, big, {}},
        dump_case{"WriteThatMakesNoProgress", big, until_end, {}, {up_to(0)}, false, {}, dump_result::write_failed,
                  big, {}},
        dump_case{"PollFailure", big, until_end, {}, {fail(EAGAIN)}, false, {EINVAL}, dump_result::write_failed, big,
                  {POLLOUT}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Dump, ReportsTheFailureAfterMuchText) {
    // The error on a later block still turns the whole run into a failure.
    fake_io io;
    io.source = random_bytes(big, 8);
    // The first two writes may take all they are given and the third fails. The sink must then
    // hold exactly two read blocks' text, which also requires that each full block goes out in a
    // write of its own.
    io.writes = {up_to(SIZE_MAX), up_to(SIZE_MAX), fail(EIO)};
    const fake_io::use in_use(io);
    auto buffers = std::make_unique<dump_buffers>();
    EXPECT_EQ(dump(3, 4, until_end, *buffers, fake_calls), dump_result::write_failed);
    EXPECT_TRUE(same_text(io.sink, reference_text({io.source.data(), 2 * read_block_size})));
}

TEST(Dump, GrowsAnOutputPipeToOneMebibyteAndNeverShrinksOne) {
    constexpr int mib = 1 << 20;
    const struct {
        const char* name;
        int pipe_size;  // negative: the output is no pipe
        int grow_error;
        std::vector<int> want_grown_to;
    } cases[] = {
        {"a default pipe", 64 * 1024, 0, {mib}},
        {"a pipe of 1 MiB", mib, 0, {}},
        {"a larger pipe", 4 * mib, 0, {}},
        {"no pipe", -1, 0, {}},
        {"a pipe the system will not grow", 64 * 1024, EPERM, {mib}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake_io io;
        io.source = random_bytes(5000, 9);
        io.pipe_size = c.pipe_size;
        io.grow_error = c.grow_error;
        const fake_io::use in_use(io);
        auto buffers = std::make_unique<dump_buffers>();
        EXPECT_EQ(dump(3, fake_io::pipe_fd, until_end, *buffers, fake_calls), dump_result::ok);
        EXPECT_TRUE(same_text(io.sink, reference_text(io.source)));
        // A refused attempt counts as well: with EPERM the list still holds 1 MiB, while the dump
        // must succeed and its text be complete.
        EXPECT_EQ(io.grown_to, c.want_grown_to);
    }
}

TEST(BlockSize, ASixtyFourthOfAKnownSizeWithinTheBounds) {
    // The pages a run touches follow the block, so a smaller share lets
    // memory grow again up to 16 MiB, which only a benchmark would show.
    // Each doubling is pinned at its first byte.
    constexpr std::uint64_t kib = 1024, mib = 1024 * kib;
    // The rows fit a whole-number division by 64, rounded up to a power of two and held between 4
    // KiB and 256 KiB. For 256 KiB + 63 the quotient is still 4096, giving 4 KiB; one byte more
    // makes it 4097, giving 8 KiB.
    const struct {
        std::uint64_t limit;
        std::size_t block;
    } cases[] = {
        {0, 4 * kib},
        {1, 4 * kib},
        {256 * kib + 63, 4 * kib},
        {256 * kib + 64, 8 * kib},
        {512 * kib + 63, 8 * kib},
        {512 * kib + 64, 16 * kib},
        {mib + 63, 16 * kib},
        {mib + 64, 32 * kib},
        {2 * mib + 63, 32 * kib},
        {2 * mib + 64, 64 * kib},
        {4 * mib + 63, 64 * kib},
        {4 * mib + 64, 128 * kib},
        {8 * mib + 63, 128 * kib},
        {8 * mib + 64, 256 * kib},
        {16 * mib, 256 * kib},
        {std::uint64_t{1} << 40, 256 * kib},
        {until_end, 256 * kib},
    };
    for (const auto& c : cases) EXPECT_EQ(block_size_for(c.limit), c.block) << "limit " << c.limit;
}

TEST(LargeDump, MeasuredSizeEndsTheLoopPastFourGib) {
    // A position held in fewer than 64 bits wraps before a limit this large,
    // and the loop then reads on forever, which is how `hexarray f >> f`
    // would never end on a file of 4 GiB or more.
    constexpr std::uint64_t limit = (std::uint64_t{1} << 32) + 16;
    fake_io io;
    io.endless = true;
    // The cap lies above the limit, so a loop that runs past its limit shows up as a wrong
    // endless_read.
    io.endless_cap = limit + 4 * read_block_size;
    io.count_only = true;
    const fake_io::use in_use(io);
    auto buffers = std::make_unique<dump_buffers>();
    EXPECT_EQ(dump(3, 4, limit, *buffers, fake_calls), dump_result::ok);
    EXPECT_EQ(io.endless_read, limit);
    // Six characters a byte and a newline for every 16, about 26 GB, which is why the text is only
    // counted. The division is exact because the limit is a multiple of 16; another limit would
    // need it rounded up.
    EXPECT_EQ(io.written, 6 * limit + limit / 16);
}

}  // namespace
}  // namespace hexarray
