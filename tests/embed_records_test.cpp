// The records the embedding steps keep of what they read: a file replaced
// by one with older times is embedded, a run on unchanged files writes
// nothing, and two runs on one output at once each leave right bytes. The
// answers are the test's own bytes, sha256sum's digest and the text rule
// written out in reference.hpp.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "embed/asset.hpp"
#include "embed/collection.hpp"
#include "embed/files.hpp"
#include "embed/inc.hpp"
#include "embed_test_support.hpp"
#include "reference.hpp"

namespace hexarray::embed {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

std::string random_text(std::size_t n, std::uint32_t seed) {
    const std::vector<std::uint8_t> v = testing::random_bytes(n, seed);
    return {v.begin(), v.end()};
}

// Reads counted through the seam, to see that a run read nothing.
inline int reads = 0;
ssize_t counted_read(int fd, void* buf, std::size_t count) {
    ++reads;
    return ::read(fd, buf, count);
}
constexpr io_calls counting_io{counted_read, ::write, ::poll, fcntl_int};

enum class step { asset, inc, collection };

struct step_case {
    const char* name;
    step which;
};

void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

// The step on data/<input>, writing into out/.
int run(step which, const std::string& input = "f") {
    const std::string path = "data/" + input;
    switch (which) {
        case step::asset: return embed_asset(path.c_str(), "out/f.h", {.io = &counting_io});
        case step::inc: return embed_inc(path.c_str(), "out/f.inc", counting_io);
        case step::collection:
            return embed_collection({"all", "--name", "c", "--directory", "data", "--out", "out", "--export", "0",
                                     "--use-asm", "0", "--use-embed", "0"});
    }
    return -1;
}

// The value of `#define NAME "value"` in a header.
std::string sum_in(const std::string& header) {
    const std::string start = "#define HEXARRAY_ASSET_SHA256 \"";
    const std::size_t at = header.find(start);
    return at == std::string::npos ? "" : header.substr(at + start.size(), 64);
}

class Records : public testing::in_scratch_folder, public ::testing::WithParamInterface<step_case> {
protected:
    void SetUp() override {
        in_scratch_folder::SetUp();
        // The files here change faster than a person edits; with no margin
        // the record's stat alone must see every change.
        unsure_within_ns = 0;
    }
    void TearDown() override {
        unsure_within_ns = 1000000000;
        in_scratch_folder::TearDown();
    }

    // That out/ holds what the step makes of `bytes`, and nothing staged.
    void expect_embedded(step which, const std::string& bytes) {
        if (which == step::inc) {
            EXPECT_EQ(read_file("out/f.inc"), testing::reference_text(bytes) + "\n");
        } else if (which == step::collection) {
            // The unit's one blob, named by its SHA-256: a block of 16 zeros,
            // then the first file's bytes and a 0.
            std::vector<std::string> blobs;
            for (const std::string& name : names_in("out"))
                if (name.starts_with("c_files.") && name.size() == 8 + 64) blobs.push_back(name);
            ASSERT_EQ(blobs.size(), 1U) << "one blob, not another beside it";
            const std::string blob = read_file("out/" + blobs[0]);
            ASSERT_GE(blob.size(), 17 + bytes.size());
            EXPECT_EQ(blob.substr(0, 16), std::string(16, '\0'));
            EXPECT_EQ(blob.substr(16, bytes.size()), bytes);
            EXPECT_EQ(blob[16 + bytes.size()], '\0');
            EXPECT_EQ(testing::sha256sum_of("out/" + blobs[0], scratch), blobs[0].substr(8));
        } else {
            const fs::path header = "out/f.h";
            const std::string sum = sum_in(read_file(header));
            std::string stem = header.string();
            stem.resize(stem.size() - 2);
            const fs::path copy = stem + "." + sum;
            EXPECT_EQ(read_file(copy), bytes);
            EXPECT_EQ(testing::sha256sum_of(copy, scratch), sum);
        }
        for (const std::string& name : names_in("out"))
            EXPECT_FALSE(name.starts_with(".hexarray-new-")) << "left behind: " << name;
    }

    // Every output's inode, modification time and size.
    std::map<std::string, std::tuple<ino_t, std::int64_t, off_t>> snapshot() const {
        std::map<std::string, std::tuple<ino_t, std::int64_t, off_t>> seen;
        for (const std::string& name : names_in("out")) {
            struct stat st {};
            EXPECT_EQ(stat(("out/" + name).c_str(), &st), 0);
            seen[name] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size};
        }
        return seen;
    }
};

// 2001-01-01, as touch -d, tar x, cp -p and rsync -a leave a file's time.
void make_old(const fs::path& path) {
    const timespec times[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each way a file comes back with a time older than the record's: the
// bytes are the new ones in every case.
TEST_P(Records, AFileGivenAnOlderTimeIsEmbeddedAgain) {
    const step which = GetParam().which;
    const std::string first = random_text(3000, 1);
    const struct {
        const char* name;
        std::string bytes;
        bool in_place;  // written over the same inode, else renamed over it
    } rows[] = {
        {"touched_to_2001_same_size", random_text(3000, 2), true},
        {"copied_over_in_place_other_size", random_text(2999, 3), true},
        {"older_file_renamed_over_same_size", random_text(3000, 4), false},
        {"older_file_renamed_over_other_size", random_text(17, 5) + "\x80\xff", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all("out");
        write_file("data/f", first);
        ASSERT_EQ(run(which), 0);
        expect_embedded(which, first);
        if (row.in_place) {
            write_file("data/f", row.bytes);
            make_old("data/f");
        } else {
            write_file("older", row.bytes);
            make_old("older");
            fs::rename("older", "data/f");
        }
        ASSERT_EQ(run(which), 0);
        expect_embedded(which, row.bytes);
    }
}

// A run on files that are as the record says reads none of them and
// leaves every output, the record too, as it was: same inode, same time.
TEST_P(Records, NothingChangedWritesNothing) {
    const step which = GetParam().which;
    write_file("data/f", random_text(5000, 6));
    write_file("data/g", "another file\n");
    ASSERT_EQ(run(which), 0);
    const auto before = snapshot();
    reads = 0;
    unit_asset_hooks.io = &counting_io;
    ASSERT_EQ(run(which), 0);
    unit_asset_hooks = {};
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(reads, 0);
    // And a change shows, in the file's bytes alone.
    write_file("data/f", "new");
    ASSERT_EQ(run(which), 0);
    expect_embedded(which, "new");
}

// The bytes of the C string literal (its pieces joined) that follows
// `start` in `text`: plain characters and \ooo escapes, as the compiler
// reads them.
std::string c_string_after(const std::string& text, const std::string& start) {
    std::string bytes;
    std::size_t at = text.find(start);
    if (at == std::string::npos) return bytes;
    at += start.size();
    for (;;) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
        if (at >= text.size() || text[at] != '"') return bytes;
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] != '\\') {
                bytes += text[at];
                continue;
            }
            int value = 0, digits = 0;
            while (digits < 3 && at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '7')
                value = value * 8 + (text[++at] - '0'), ++digits;
            bytes += static_cast<char>(value);
        }
        ++at;
    }
}

// A file of a collection written while it is read is read again: the
// unit's blob and the table's length and hash all speak of the file as it
// ended up.
TEST_F(Records, ACollectionFileChangedWhileReadIsReadAgain) {
    write_file("data/f", random_text(20000, 10));
    static const std::string last = random_text(30000, 11);
    unit_asset_hooks.after_read = [](void*, int attempt) {
        if (attempt > 0) return;
        // Past a tick of the file system's clock.
        usleep(20000);
        write_file("data/f", last);
    };
    const int status = run(step::collection);
    unit_asset_hooks = {};
    ASSERT_EQ(status, 0);
    expect_embedded(step::collection, last);
    // The table's one record, as C reads its string: the length at bytes
    // 10 to 14, little-endian, and the SHA-256's 32 bytes after the 19-byte
    // record.
    const std::string table = read_file("out/c_table.c");
    const std::string data = c_string_after(table, "static const unsigned char hexarray_data[] =");
    ASSERT_EQ(data.size(), 19u + 32u + 1u) << table;
    std::uint64_t length = 0;
    for (int i = 14; i >= 10; --i)
        length = length * 256 + static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    EXPECT_EQ(length, last.size());
    std::string hex;
    for (std::size_t i = 19; i < 51; ++i) {
        char two[3];
        (void)std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(data[i]));
        hex += two;
    }
    EXPECT_EQ(hex, testing::sha256sum_of("data/f", scratch));
}

// A name as long as a file's name can be.
TEST_P(Records, TakesAFileNameOf255Bytes) {
    const step which = GetParam().which;
    const std::string name(255, 'n');
    const std::string bytes = random_text(100, 7);
    write_file("data/" + name, bytes);
    ASSERT_EQ(run(which, name), 0);
    if (which != step::inc) {
        expect_embedded(which, bytes);
        return;
    }
    EXPECT_EQ(read_file("out/f.inc"), testing::reference_text(bytes) + "\n");
    // An output's name of 255 bytes leaves no room for its record's: the
    // step goes on without one, reading the file each time.
    const std::string long_output = "out/" + name;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(embed_inc(("data/" + name).c_str(), long_output.c_str()), 0);
        EXPECT_EQ(read_file(long_output), testing::reference_text(bytes) + "\n");
    }
}

// Two builds running the step on one output at once (two build trees of a
// project, a step listed twice), round after round as the file is replaced:
// each run succeeds and the output ends with the file's bytes. Forked, so
// that the two runs start together.
TEST_P(Records, TwoRunsAtOnceEachLeaveRightBytes) {
    if (!testing::runs_natively()) GTEST_SKIP() << "fork under an emulator hangs";
    const step which = GetParam().which;
    const std::string versions[2] = {random_text(40000, 8), random_text(40001, 9)};
    fs::create_directories("data");
    for (int round = 0; round < 60; ++round) {
        const std::string& bytes = versions[round % 2];
        write_file("next", bytes);
        fs::rename("next", "data/f");
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) _exit(run(which));
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        expect_embedded(which, bytes);
        // And what the last run recorded agrees with what it left.
        ASSERT_EQ(run(which), 0);
        expect_embedded(which, bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, Records,
                         ::testing::Values(step_case{"asset", step::asset}, step_case{"inc", step::inc},
                                           step_case{"collection_all", step::collection}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexarray::embed
