// hexarray-embed's text step against the hexarray tool and the rule
// written out, and the program's command line.
#include "embed/inc.hpp"

#include "embed/asset.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <string>
#include <vector>

#include "embed_test_support.hpp"
#include "reference.hpp"

namespace hexarray::embed {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_program;
using testing::write_file;

struct inc_case {
    const char* name;
    std::string input;
    std::string bytes;
};

void PrintTo(const inc_case& c, std::ostream* os) { *os << c.name; }

class IncText : public testing::in_scratch_folder, public ::testing::WithParamInterface<inc_case> {};

std::string random_text(std::size_t n, std::uint32_t seed) {
    const std::vector<std::uint8_t> v = testing::random_bytes(n, seed);
    return {v.begin(), v.end()};
}

// What `hexarray FILE` prints and a newline after it, the text every
// build's unit includes.
TEST_P(IncText, IsTheToolsTextAndANewline) {
    const inc_case& c = GetParam();
    write_file(c.input, c.bytes);
    std::vector<std::string> words = testing::tool_command();
    words.push_back(c.input);
    const testing::ran tool = run_program(words, scratch);
    ASSERT_EQ(tool.status, 0);

    ASSERT_EQ(embed_inc(c.input.c_str(), "by step/x.inc"), 0);
    const std::string text = read_file("by step/x.inc");
    EXPECT_EQ(text, tool.out + "\n");
    // And the rule written out, so that the tool and the step cannot agree on a wrong answer.
    EXPECT_EQ(text, testing::reference_text(c.bytes) + "\n");
    EXPECT_EQ(names_in("by step"), (std::vector<std::string>{"x.inc", "x.inc.hexarray-record"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, IncText,
                         ::testing::Values(inc_case{"empty", "in", ""}, inc_case{"one_byte", "in", "\xff"},
                                           inc_case{"one_line", "in", random_text(16, 1)},
                                           inc_case{"a_line_and_a_byte", "in", random_text(17, 2)},
                                           inc_case{"random", "in", random_text(1000003, 3)},
                                           inc_case{"awkward_path", "a \"b\\c\xc3\xa9/in put", random_text(33, 4)}),
                         [](const auto& info) { return std::string(info.param.name); });

class IncStep : public testing::in_scratch_folder {};

// A failure names the file and leaves no output, not even an old one.
TEST_F(IncStep, AFailureLeavesNoOutput) {
    fs::create_directories("folder");
    for (const char* input : {"missing", "folder"}) {
        write_file("out.inc", "old text");
        testing::caught_stderr err(scratch / "err");
        EXPECT_EQ(embed_inc(input, "out.inc"), 1);
        EXPECT_EQ(err.text(), std::string("hexarray: cannot embed '") + input +
                                  "': it cannot be opened (missing, unreadable, or a directory)\n");
        EXPECT_FALSE(fs::exists("out.inc"));
    }
}

using testing::bad_sector_io;
using testing::choppy_io;
using testing::full_disk_io;

TEST_F(IncStep, ContinuesShortAndInterruptedCalls) {
    const std::string bytes = random_text(1000, 5);
    write_file("in", bytes);
    ASSERT_EQ(embed_inc("in", "out.inc", choppy_io), 0);
    EXPECT_EQ(read_file("out.inc"), testing::reference_text(bytes) + "\n");
}

TEST_F(IncStep, AFailedCallLeavesNothing) {
    write_file("in", random_text(1000, 6));
    const struct {
        io_calls io;
        std::string message;
    } rows[] = {
        {full_disk_io, "hexarray: cannot embed 'in': writing the output failed (is the disk full?)\n"},
        {bad_sector_io, "hexarray: cannot embed 'in': reading it failed (an I/O error)\n"},
    };
    for (const auto& row : rows) {
        write_file("out.inc", "old text");
        testing::caught_stderr err(scratch / "err");
        EXPECT_EQ(embed_inc("in", "out.inc", row.io), 1);
        EXPECT_EQ(err.text(), row.message);
        EXPECT_EQ(names_in("."), std::vector<std::string>{"in"});
    }
}

// A file written while its text is made is read again: the text is of the
// file as it ended up, or, where it never held still, there is none.
TEST_F(IncStep, AFileChangedWhileReadIsReadAgain) {
    const struct {
        const char* name;
        std::string after;
        int changes;
    } rows[] = {
        {"grows", random_text(70000, 7), 1},   {"same_size", "bbbb", 1}, {"emptied", "", 1}, {"twice", "defgh", 2},
        {"never_still", "defgh", asset_reads},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write_file("in", "aaaa");
        fs::remove_all("out");
        struct changer {
            const std::string* after;
            int changes;
        } state{&row.after, row.changes};
        const inc_hooks hooks{.after_read =
                                  [](void* context, int attempt) {
                                      auto& s = *static_cast<changer*>(context);
                                      if (attempt >= s.changes) return;
                                      // Past a tick of the file system's clock, which a write
                                      // of the same size within one tick would not move.
                                      usleep(20000);
                                      write_file("in", attempt % 2 == 0 ? *s.after : "aaaa");
                                  },
                              .context = &state};
        testing::caught_stderr err(scratch / "err");
        const int status = embed_inc("in", "out/x.inc", hooks);
        const std::string message = err.text();
        if (row.changes < asset_reads) {
            ASSERT_EQ(status, 0) << message;
            EXPECT_EQ(read_file("out/x.inc"), testing::reference_text(read_file("in")) + "\n");
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(message,
                      "hexarray: cannot embed 'in': it changed while it was read, 3 times over; let what writes it "
                      "finish, then build again\n");
            EXPECT_EQ(names_in("out"), std::vector<std::string>{}) << "a failed run leaves nothing";
        }
    }
}

// The program: named options, and a command line it cannot take refused
// with its usage and status 2 before anything is written.
TEST_F(IncStep, TheProgramTakesNamedOptions) {
    write_file("in", "ab");
    const auto program = [](std::vector<std::string> args) {
        std::vector<std::string> words = testing::target_command(HEXARRAY_EMBED_BINARY);
        words.insert(words.end(), args.begin(), args.end());
        return words;
    };
    const testing::ran inc = run_program(program({"inc", "--output", "o.inc", "--input", "in"}), scratch);
    EXPECT_EQ(inc.status, 0) << inc.err;
    EXPECT_EQ(read_file("o.inc"), "\n0x61, 0x62, \n");
    const testing::ran asset = run_program(program({"asset", "--input", "in", "--output", "a.h"}), scratch);
    EXPECT_EQ(asset.status, 0) << asset.err;
    EXPECT_NE(read_file("a.h").find("#define HEXARRAY_ASSET_SIZE 2\n"), std::string::npos);

    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"inc"},
        {"inc", "--input", "in"},
        {"inc", "--input", "in", "--output"},
        {"inc", "--input", "in", "--input", "in", "--output", "w"},
        {"inc", "--input", "in", "--output", "w", "--extra", "x"},
        {"inc", "--in", "in", "--output", "w"},
        {"text", "--input", "in", "--output", "w"},
    };
    for (const auto& args : wrong) {
        const testing::ran r = run_program(program(args), scratch);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(r.err.starts_with("usage: hexarray-embed ")) << r.err;
        EXPECT_FALSE(fs::exists("w"));
    }
}

}  // namespace
}  // namespace hexarray::embed
