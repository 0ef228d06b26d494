// A sparse file of 4 GiB + 33 bytes, dumped end to end. The 26 GB of text are
// checked line by line as they stream out of a pipe and never stored.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "reference.hpp"
#include "same_text.hpp"
#include "tool_command.hpp"

// The test's own file offsets reach past 4 GiB too.
static_assert(sizeof(off_t) == 8, "build with -D_FILE_OFFSET_BITS=64");

namespace {

namespace fs = std::filesystem;
using hexarray::testing::random_bytes;
using hexarray::testing::reference_text;
using hexarray::testing::same_text;
using hexarray::testing::start_tool;
using hexarray::testing::why_tool_cannot_start;

constexpr std::uint64_t gib = std::uint64_t{1} << 30;
constexpr std::uint64_t file_size = 4 * gib + 33;

struct region {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
};

TEST(LargeFile, EveryLinePastFourGibIsRight) {
    if (!why_tool_cannot_start().empty()) GTEST_SKIP() << why_tool_cannot_start();
    const fs::path path = fs::temp_directory_path() / ("hexarray-large-" + std::to_string(getpid()));
    // Data around 2^31 and 2^32, where 32-bit sizes and counters break, and
    // up to the very end.
    const std::vector<region> regions = {
        {2 * gib - 1000, random_bytes(2000, 1)},
        {4 * gib - 1000, random_bytes(900, 2)},
        {file_size - 120, random_bytes(120, 3)},
    };
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(file_size)), 0);
        for (const region& r : regions)
            ASSERT_EQ(pwrite(fd, r.bytes.data(), r.bytes.size(), static_cast<off_t>(r.offset)),
                      static_cast<ssize_t>(r.bytes.size()));
        close(fd);
    }

    // The expected text of the 16 bytes of line `k` (a short last line
    // included). Nearly every line is the zero line, which is not copied:
    // under an emulator a copy a line would cost as much as the dump.
    const std::string zero_line = reference_text(std::vector<std::uint8_t>(16, 0));
    std::string data_line;
    std::vector<std::uint8_t> line_bytes;
    auto expected_line = [&](std::uint64_t k) -> const std::string& {
        const std::uint64_t begin = k * 16, end = std::min(begin + 16, file_size);
        bool touched = false;
        for (const region& r : regions) touched |= r.offset < end && begin < r.offset + r.bytes.size();
        if (!touched && end - begin == 16) return zero_line;
        line_bytes.assign(static_cast<std::size_t>(end - begin), 0);
        for (const region& r : regions)
            for (std::uint64_t i = std::max(begin, r.offset); i < std::min(end, r.offset + r.bytes.size()); ++i)
                line_bytes[static_cast<std::size_t>(i - begin)] = r.bytes[static_cast<std::size_t>(i - r.offset)];
        data_line = reference_text(line_bytes, begin);
        return data_line;
    };

    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    // A larger pipe means fewer wake-ups on each side; best effort.
    (void)fcntl(p[0], F_SETPIPE_SZ, 1 << 20);
    // Standard input from /dev/null, since this process may have none.
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int error = 0;
    const pid_t pid = start_tool({path.string()}, {null, p[1], 2}, nullptr, false, error);
    close(null);
    close(p[1]);
    if (pid < 0) {
        close(p[0]);
        fs::remove(path);
        FAIL() << "cannot start the tool: " << std::strerror(error);
    }

    // Between the regions the lines are all zero lines, compared many at a
    // time: under an emulator a comparison a line costs more than the dump.
    constexpr std::uint64_t block_lines = 1 << 14;
    std::string zero_block;
    for (std::uint64_t i = 0; i < block_lines; ++i) zero_block += zero_line;
    auto zero_lines_from = [&](std::uint64_t k) {
        std::uint64_t stop = file_size / 16;  // the short last line is not one
        for (const region& r : regions)
            if ((r.offset + r.bytes.size() - 1) / 16 >= k) stop = std::min(stop, r.offset / 16);
        return stop > k ? stop - k : 0;
    };

    std::vector<char> buf(1 << 20);
    std::string carry;
    std::uint64_t line = 0, total = 0, bad_lines = 0;
    const std::uint64_t lines = (file_size + 15) / 16;
    const std::string* want = &expected_line(0);
    for (;;) {
        const ssize_t n = read(p[0], buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        ASSERT_GE(n, 0);
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        std::size_t at = 0;
        const auto got = static_cast<std::size_t>(n);
        while (at < got && line < lines) {
            if (carry.empty()) {
                const std::uint64_t run = std::min(
                    {zero_lines_from(line), static_cast<std::uint64_t>((got - at) / zero_line.size()), block_lines});
                if (run > 0) {
                    const auto size = static_cast<std::size_t>(run) * zero_line.size();
                    if (zero_block.compare(0, size, buf.data() + at, size) != 0 && bad_lines++ < 5)
                        ADD_FAILURE() << "a line from " << line << " to " << line + run - 1
                                      << " differs; within those lines, "
                                      << same_text({buf.data() + at, size}, {zero_block.data(), size}).message();
                    at += size;
                    line += run;
                    if (line < lines) want = &expected_line(line);
                    continue;
                }
            }
            // Fill the current line from this chunk, then compare it whole.
            const std::size_t take = std::min(want->size() - carry.size(), got - at);
            if (carry.empty() && take == want->size()) {
                if (want->compare(0, take, buf.data() + at, take) != 0 && bad_lines++ < 5)
                    ADD_FAILURE() << "line " << line
                                  << " differs: " << same_text({buf.data() + at, take}, *want).message();
            } else {
                carry.append(buf.data() + at, take);
                if (carry.size() < want->size()) break;
                if (carry != *want && bad_lines++ < 5)
                    ADD_FAILURE() << "line " << line << " differs: " << same_text(carry, *want).message();
                carry.clear();
            }
            at += take;
            if (++line < lines) want = &expected_line(line);
        }
    }
    close(p[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    fs::remove(path);

    // For the log: what was checked, so a run under an emulator shows it read past 4 GiB.
    std::printf("%llu bytes of text in %llu lines for %llu input bytes, %llu lines differing\n",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(line),
                static_cast<unsigned long long>(file_size), static_cast<unsigned long long>(bad_lines));
    EXPECT_EQ(bad_lines, 0u);
    EXPECT_EQ(line, lines);
    EXPECT_EQ(total, 6 * file_size + lines);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

}  // namespace
