// hexarray-embed's asset step, in process: the header it writes against
// the text written out here for the same file and name, the copy against
// sha256sum, and files that change while they are read.
#include "embed/asset.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

std::string random_text(std::size_t n, std::uint32_t seed) {
    const std::vector<std::uint8_t> v = testing::random_bytes(n, seed);
    return {v.begin(), v.end()};
}

// The value of `#define NAME "value"` or `#define NAME value` in a header.
std::string defined(const std::string& header, const std::string& name) {
    const std::string start = "#define " + name + " ";
    const std::size_t at = header.find(start);
    if (at == std::string::npos) return "";
    std::string value = header.substr(at + start.size(), header.find('\n', at) - at - start.size());
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

class AssetStep : public testing::in_scratch_folder {
protected:
    // Checks that OUTPUT names a copy beside it that holds `bytes`, by
    // length and by sha256sum's digest, and that no other copy or staged
    // file is left in its folder.
    void expect_copy_of(const fs::path& output, const std::string& bytes) {
        const std::string header = read_file(output);
        const std::string sum = defined(header, "HEXARRAY_ASSET_SHA256");
        ASSERT_EQ(sum.size(), 64U) << header;
        std::string stem = output.string();
        if (stem.ends_with(".h")) stem.resize(stem.size() - 2);
        const fs::path copy = stem + "." + sum;
        EXPECT_EQ(read_file(copy), bytes);
        EXPECT_EQ(testing::sha256sum_of(copy, scratch), sum);
        EXPECT_EQ(defined(header, "HEXARRAY_ASSET_SIZE"), std::to_string(bytes.size()));
        for (const auto& entry : fs::directory_iterator(output.parent_path().empty() ? "." : output.parent_path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".hexarray-new-")) << "left behind: " << name;
        }
    }
};

struct compat_case {
    const char* name;
    std::string output;  // relative to the test's folder, or absolute there
    std::string bytes;
    bool embed_ok;  // #embed may read the copy: a name without " \ ?? and no start clang takes for a mark
};

void PrintTo(const compat_case& c, std::ostream* os) { *os << c.name; }

// The copy's absolute path as the assembler's string inside a C string:
// printable ASCII but " \ and ? (which a trigraph could take) as it is,
// every other byte an octal escape of the assembler with its backslash
// doubled for C.
std::string assembler_string(const std::string& path) {
    std::string text;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\' && c != '?') {
            text += c;
        } else {
            char escape[8];
            (void)std::snprintf(escape, sizeof escape, "\\\\%03o", static_cast<unsigned>(byte));
            text += escape;
        }
    }
    return text;
}

class AssetCompat : public AssetStep, public ::testing::WithParamInterface<compat_case> {};

// The header's text is the one every unit of the build systems was made to
// include, byte for byte, so that a build compiles no user's unit
// differently: written out here, with sha256sum's digest of the file.
TEST_P(AssetCompat, WritesTheHeaderAndCopy) {
    const compat_case& c = GetParam();
    const fs::path input = "input file";
    write_file(input, c.bytes);
    const std::string output = c.output.starts_with("/") ? (root / c.output.substr(1)).string() : c.output;
    const fs::path folder = fs::path(output).parent_path().empty() ? "." : fs::path(output).parent_path();
    fs::create_directories(folder);
    const std::string sum = testing::sha256sum_of(input, scratch);
    ASSERT_EQ(sum.size(), 64U);
    std::string stem = fs::path(output).filename().string();
    if (stem.ends_with(".h")) stem.resize(stem.size() - 2);
    const std::string copy_name = stem + "." + sum;
    std::string absolute_copy = output.starts_with("/") ? output : (root / output).string();
    if (absolute_copy.ends_with(".h")) absolute_copy.resize(absolute_copy.size() - 2);
    absolute_copy += "." + sum;

    ASSERT_EQ(embed_asset(input.c_str(), output.c_str()), 0);
    std::string want =
        "/* One embedded file as hexarray-embed asset found it; generated, do not edit. */\n"
        "#if defined(HEXARRAY_ASSET_INCBIN_NAME)\n"
        "\"\\\"" +
        assembler_string(absolute_copy) +
        "\\\"\"\n"
        "#elif defined(HEXARRAY_ASSET_EMBED_BYTES)\n";
    want +=
        c.embed_ok ? "#embed \"" + copy_name + "\" suffix(,)\n" : "#error \"hexarray: #embed cannot read this file\"\n";
    const std::size_t said = want.size();
    want +=
        "#else\n"
        "#define HEXARRAY_ASSET_SHA256 \"" +
        sum +
        "\"\n"
        "#define HEXARRAY_ASSET_SIZE " +
        std::to_string(c.bytes.size()) +
        "\n"
        "#define HEXARRAY_ASSET_EMBED_OK " +
        (c.embed_ok ? "1" : "0") + "\n";
    // The mark the unit's object keeps: sha256sum's digest of the lines that
    // say the bytes, not of the copy's path.
    write_file("rest of the header", want.substr(said) + "#endif\n");
    want += "#define HEXARRAY_ASSET_MARK \"hexarray unit mark " + testing::sha256sum_of("rest of the header", scratch) +
            "\"\n#endif\n";
    fs::remove("rest of the header");
    EXPECT_EQ(read_file(output), want);
    // The header, its copy, and the step's record of what it read.
    std::vector<std::string> files{fs::path(output).filename().string(), copy_name,
                                   fs::path(output).filename().string() + ".hexarray-record"};
    if (folder == ".") files.emplace_back("input file");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(names_in(folder), files);
    expect_copy_of(output, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AssetCompat,
    ::testing::Values(compat_case{"plain", "plain.h", "hello", true}, compat_case{"empty_file", "empty.h", "", true},
                      compat_case{"one_byte_of_a_mark", "short.h", "\xfe", true},
                      compat_case{"utf16_mark", "marked.h",
                                  "\xff\xfe"
                                  "abc",
                                  false},
                      compat_case{"utf32_mark", "marked32.h", std::string("\x00\x00\xfe\xff", 4), false},
                      compat_case{"utf8_mark", "marked8.h", "\xef\xbb\xbfx", true},
                      compat_case{"awkward_folders", "a blank/a \"quote/a \\backslash/caf\xc3\xa9\xff/x.h",
                                  random_text(1000, 1), true},
                      compat_case{"quote_in_the_copys_name", "odd/na\"me.h", random_text(17, 2), false},
                      compat_case{"backslash_in_the_copys_name", "odd/na\\me.h", "x", false},
                      compat_case{"trigraph_in_the_copys_name", "tri??gr.h", "x", false},
                      compat_case{"question_mark_alone", "d?d/q?.h", "x", true},
                      compat_case{"no_dot_h", "sub/noext", random_text(64, 3), true},
                      compat_case{"absolute_output", "/abs/deep/er/x.h", random_text(100003, 4), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A header whose name is the start of another's keeps only its own copy,
// and the other keeps its copy too.
TEST_F(AssetStep, RemovesOnlyItsOwnEarlierCopies) {
    write_file("one", "first bytes");
    write_file("two", "other bytes");
    ASSERT_EQ(embed_asset("one", "out/n.h"), 0);
    ASSERT_EQ(embed_asset("two", "out/n.n.h"), 0);
    write_file("one", "new first bytes");
    ASSERT_EQ(embed_asset("one", "out/n.h"), 0);
    expect_copy_of("out/n.h", "new first bytes");
    expect_copy_of("out/n.n.h", "other bytes");
    EXPECT_EQ(names_in("out").size(), 6U) << "two headers, their copies and their records";
}

// A run on bytes that did not change leaves the header as it was, so that
// nothing including it compiles again.
TEST_F(AssetStep, LeavesAnUnchangedHeaderAlone) {
    write_file("in", "same");
    ASSERT_EQ(embed_asset("in", "h.h"), 0);
    struct stat before {
    }, after{};
    ASSERT_EQ(stat("h.h", &before), 0);
    ASSERT_EQ(embed_asset("in", "h.h"), 0);
    ASSERT_EQ(stat("h.h", &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    expect_copy_of("h.h", "same");
}

struct change_case {
    const char* name;
    std::string before;
    std::string after;
    int changes;  // how many reads see the file change
};

void PrintTo(const change_case& c, std::ostream* os) { *os << c.name; }

class AssetChange : public AssetStep, public ::testing::WithParamInterface<change_case> {};

struct changer {
    const change_case* c;
    int calls = 0;
};

// A file written while it is read is read again: the copy's name, its
// bytes and the header then all speak of the file as it ended up.
TEST_P(AssetChange, CopyNameBytesAndHeaderAgree) {
    const change_case& c = GetParam();
    write_file("in", c.before);
    changer state{&c};
    const asset_hooks hooks{.after_read =
                                [](void* context, int attempt) {
                                    auto& s = *static_cast<changer*>(context);
                                    ++s.calls;
                                    if (attempt < s.c->changes)
                                        write_file("in", attempt % 2 == 0 ? s.c->after : s.c->before);
                                },
                            .context = &state};
    testing::caught_stderr err(scratch / "err");
    const int status = embed_asset("in", "out/h.h", hooks);
    const std::string message = err.text();
    if (c.changes < asset_reads) {
        ASSERT_EQ(status, 0) << message;
        expect_copy_of("out/h.h", read_file("in"));
        EXPECT_EQ(state.calls, c.changes + 1);
    } else {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(message,
                  "hexarray: cannot embed 'in': it changed while it was read, 3 times over; let what writes it "
                  "finish, then build again\n");
        EXPECT_EQ(names_in("out"), std::vector<std::string>{}) << "a failed run leaves nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AssetChange,
    ::testing::Values(change_case{"grows", "short", random_text(300000, 5), 1},
                      change_case{"same_size", "aaaa", "bbbb", 1}, change_case{"emptied", random_text(5000, 6), "", 1},
                      change_case{"twice", "abc", "defgh", 2}, change_case{"never_still", "abc", "defgh", asset_reads},
                      // Past 2 MiB, where a second thread hashes what the first copies.
                      change_case{"big_and_grows", random_text(3000000, 11), random_text(5000001, 12), 1},
                      change_case{"big_same_size", random_text(4194304, 13), random_text(4194304, 14), 2},
                      change_case{"big_never_still", random_text(2097152, 15), "small", asset_reads}),
    [](const auto& info) { return std::string(info.param.name); });

// Two builds that run the step on one header at once (two build trees of
// one project, a step listed twice) each end with a header that names a
// copy of the bytes it hashes. The program runs twice, as two builds start
// it; forking the test instead hangs under qemu-user.
TEST_F(AssetStep, TwoRunsAtOnceEachEndWithTheFilesBytes) {
    // Of lengths close enough that the two runs often publish at once.
    const std::string bytes[2] = {random_text(20000, 7), random_text(20001, 8)};
    write_file("a", bytes[0]);
    write_file("b", bytes[1]);
    // Enough rounds that a run removing the other's copy shows natively;
    // under an emulator each start costs a good part of a second.
    const int rounds = testing::runs_natively() ? 200 : 10;
    for (const bool same_file : {true, false}) {
        for (int round = 0; round < rounds; ++round) {
            pid_t children[2];
            for (int i = 0; i < 2; ++i) {
                std::vector<std::string> words = testing::target_command(HEXARRAY_EMBED_BINARY);
                for (const char* w : {"asset", "--input", same_file || i == 0 ? "a" : "b", "--output", "out/h.h"})
                    words.emplace_back(w);
                std::vector<char*> argv;
                argv.reserve(words.size() + 1);
                for (std::string& w : words) argv.push_back(w.data());
                argv.push_back(nullptr);
                ASSERT_EQ(posix_spawnp(&children[i], argv[0], nullptr, nullptr, argv.data(), environ), 0);
            }
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            const std::string header = read_file("out/h.h");
            const std::string& want =
                defined(header, "HEXARRAY_ASSET_SIZE") == std::to_string(bytes[0].size()) ? bytes[0] : bytes[1];
            expect_copy_of("out/h.h", want);
            EXPECT_EQ(names_in("out").size(), 3U) << "the header, its one copy and its record";
        }
    }
}

using testing::bad_sector_io;
using testing::choppy_io;
using testing::full_disk_io;
using testing::seam_calls;

// Calls cut short and interrupted still copy every byte.
TEST_F(AssetStep, ContinuesShortAndInterruptedCalls) {
    const std::string bytes = random_text(1000, 9);
    write_file("in", bytes);
    ASSERT_EQ(embed_asset("in", "out/h.h", {.io = &choppy_io}), 0);
    EXPECT_GT(seam_calls, 1000 / 3);
    expect_copy_of("out/h.h", bytes);
}

// A failed read or write names the file and the reason and leaves no copy,
// staged or not, and no header.
TEST_F(AssetStep, AFailedCallLeavesNothing) {
    write_file("in", random_text(1000, 10));
    const struct {
        const io_calls* io;
        std::string message;
    } rows[] = {
        {&full_disk_io,
         "hexarray: cannot embed 'in': copying it failed (is the disk full?): No space left on device\n"},
        {&bad_sector_io, "hexarray: cannot embed 'in': reading it failed: Input/output error\n"},
    };
    for (const auto& row : rows) {
        testing::caught_stderr err(scratch / "err");
        EXPECT_EQ(embed_asset("in", "out/h.h", {.io = row.io}), 1);
        EXPECT_EQ(err.text(), row.message);
        EXPECT_EQ(names_in("out"), std::vector<std::string>{});
    }
}

// Writes the first 500 bytes it is given, then ends the process at once,
// as a kill -9 or a power cut ends a step: nothing after it runs.
ssize_t write_then_die(int fd, const void* buf, std::size_t count) {
    static std::size_t written = 0;
    if (written >= 500) _exit(9);
    const ssize_t n = ::write(fd, buf, std::min<std::size_t>(count, 500 - written));
    if (n > 0) written += static_cast<std::size_t>(n);
    return n;
}
constexpr io_calls dying_io{::read, write_then_die, ::poll, fcntl_int};

// A step killed while it writes the copy leaves no file under a copy's name
// (the header's name, a dot, a SHA-256) that holds other bytes than that
// SHA-256's: a header names its copy by the sum alone, so the next build
// would compile a partial copy as the file. With no copy before, and with
// an earlier run's copy of the same bytes, which the killed run must not
// write over. Forked, as the kill ends the process.
TEST_F(AssetStep, AKilledStepLeavesNoPartialCopyUnderACopysName) {
    if (!testing::runs_natively()) GTEST_SKIP() << "fork under an emulator hangs";
    const std::string bytes = random_text(1000, 11);
    for (const bool earlier_copy : {false, true}) {
        fs::remove_all("out");
        write_file("in", bytes);
        if (earlier_copy) {
            ASSERT_EQ(embed_asset("in", "out/h.h"), 0);
            // The same bytes written again, so that the step reads the file.
            fs::remove("in");
            write_file("in", bytes);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(embed_asset("in", "out/h.h", {.io = &dying_io}) == 0 ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the step was to end at its 500th byte";
        for (const std::string& name : names_in("out")) {
            if (!name.starts_with("h.") || name.size() != 2 + 64) continue;
            EXPECT_EQ(testing::sha256sum_of("out/" + name, scratch), name.substr(2))
                << "with earlier copy: " << earlier_copy << ": out/" << name << " holds other bytes than its name's";
        }
        // The next run, with nothing in its way, ends with the file's bytes.
        ASSERT_EQ(embed_asset("in", "out/h.h"), 0);
        const std::string header = read_file("out/h.h");
        EXPECT_EQ(read_file("out/h." + defined(header, "HEXARRAY_ASSET_SHA256")), bytes);
    }
}

// Calls on a big file's copy, cut short at lengths that are no block's and
// interrupted now and then, failing once `fail_after` bytes have passed
// through the faulty kind of call; every call counted.
struct big_seam {
    static inline int calls = 0;
    static inline std::uint64_t passed = 0, fail_after = UINT64_MAX;
    static ssize_t read(int fd, void* buf, std::size_t count) {
        if (++calls % 4 == 0) return errno = EINTR, -1;
        return ::read(fd, buf, std::min<std::size_t>(count, 65537));
    }
    static ssize_t write(int fd, const void* buf, std::size_t count) {
        if (++calls % 5 == 0) return errno = EINTR, -1;
        return ::write(fd, buf, std::min<std::size_t>(count, 300007));
    }
    static ssize_t read_failing(int fd, void* buf, std::size_t count) {
        if (passed >= fail_after) return errno = EIO, -1;
        const ssize_t n = ::read(fd, buf, count);
        if (n > 0) passed += static_cast<std::uint64_t>(n);
        return n;
    }
    static ssize_t write_failing(int fd, const void* buf, std::size_t count) {
        if (passed >= fail_after) return errno = ENOSPC, -1;
        const ssize_t n = ::write(fd, buf, count);
        if (n > 0) passed += static_cast<std::uint64_t>(n);
        return n;
    }
};
constexpr io_calls ragged_io{big_seam::read, big_seam::write, ::poll, fcntl_int};
constexpr io_calls failing_read_io{big_seam::read_failing, ::write, ::poll, fcntl_int};
constexpr io_calls failing_write_io{::read, big_seam::write_failing, ::poll, fcntl_int};

// Big files, which the step hashes on a second thread from 2 MiB on, in
// blocks of 256 KiB, sixteen at a time: lengths either side of those edges
// and past 4 MiB, through whole calls and calls cut short; failures at the
// start and part way. The copy and its name against sha256sum, and a failed
// run leaves nothing.
TEST_F(AssetStep, BigFilesCopyAndHashTheSameBytes) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    const struct {
        const char* name;
        std::size_t size;
        const io_calls* io;
        std::uint64_t fail_after;
        std::string message;  // empty where the step succeeds
    } rows[] = {
        {"a byte short of 2 MiB", 2 * mib - 1, &system_io, 0, ""},
        {"2 MiB", 2 * mib, &system_io, 0, ""},
        {"a byte past 2 MiB", 2 * mib + 1, &system_io, 0, ""},
        {"more blocks than the sixteen", 9 * mib + 3, &system_io, 0, ""},
        {"calls cut short and interrupted", 5 * mib + 17, &ragged_io, 0, ""},
        {"a full disk", 3 * mib, &full_disk_io, 0,
         "hexarray: cannot embed 'in': copying it failed (is the disk full?): No space left on device\n"},
        {"a bad sector", 3 * mib, &bad_sector_io, 0,
         "hexarray: cannot embed 'in': reading it failed: Input/output error\n"},
        {"a read failing part way", 6 * mib + 5, &failing_read_io, 5 * mib + 1,
         "hexarray: cannot embed 'in': reading it failed: Input/output error\n"},
        {"a write failing part way", 6 * mib + 5, &failing_write_io, 3 * mib + 7,
         "hexarray: cannot embed 'in': copying it failed (is the disk full?): No space left on device\n"},
    };
    std::uint32_t seed = 20;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = random_text(row.size, ++seed);
        write_file("in", bytes);
        big_seam::calls = 0;
        big_seam::passed = 0;
        big_seam::fail_after = row.fail_after;
        testing::caught_stderr err(scratch / "err");
        const int status = embed_asset("in", "out/h.h", {.io = row.io});
        EXPECT_EQ(err.text(), row.message);
        if (row.message.empty()) {
            ASSERT_EQ(status, 0);
            expect_copy_of("out/h.h", bytes);
            if (row.io == &ragged_io) {
                EXPECT_GT(big_seam::calls, static_cast<int>(row.size / 65537));
            }
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(names_in("out"), std::vector<std::string>{});
        }
        fs::remove_all("out");
    }
}

struct failure_case {
    const char* name;
    std::string input;
    std::string output;
    std::string message;
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

class AssetFailure : public AssetStep, public ::testing::WithParamInterface<failure_case> {};

TEST_P(AssetFailure, NamesTheFileAndTheWayOut) {
    const failure_case& c = GetParam();
    write_file("file", "bytes");
    fs::create_directories("folder");
    write_file("stale.h", "an old header");
    testing::caught_stderr err(scratch / "err");
    EXPECT_EQ(embed_asset(c.input.c_str(), c.output.c_str()), 1);
    EXPECT_EQ(err.text(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AssetFailure,
    ::testing::Values(
        failure_case{"missing", "nothere", "h.h",
                     "hexarray: cannot embed 'nothere': it cannot be opened (missing, unreadable, or a directory)\n"},
        failure_case{"a_directory", "folder", "h.h",
                     "hexarray: cannot embed 'folder': it cannot be opened (missing, unreadable, or a directory)\n"},
        failure_case{"newline_in_the_input", "fi\nle", "h.h",
                     "hexarray: cannot embed 'fi\nle': its path holds a control character (0x0a), which no build "
                     "step can pass on; rename it\n"},
        failure_case{"tab_in_the_output", "file", "h\t.h",
                     "hexarray: cannot embed 'h\t.h': its path holds a control character (0x09), which no build "
                     "step can pass on; rename it\n"},
        failure_case{"folder_under_a_file", "file", "file/h.h",
                     "hexarray: cannot embed 'file/h.h': its directory cannot be made: Not a directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header of a file that is gone goes too, so no
// build embeds the old bytes unnoticed.
TEST_F(AssetStep, AMissingFileTakesItsHeaderAlong) {
    write_file("h.h", "an old header");
    testing::caught_stderr err(scratch / "err");
    EXPECT_EQ(embed_asset("gone", "h.h"), 1);
    EXPECT_FALSE(fs::exists("h.h"));
}

}  // namespace
}  // namespace hexarray::embed
