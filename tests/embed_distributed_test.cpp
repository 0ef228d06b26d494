// hexarray-embed distributed, and --compiler of unit and collection, with
// a PATH of stand-ins in a folder of the test's own: distcc's masquerade
// links, icecc, ccache stubs and a plain compiler.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "embed_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hexarray::testing::in_scratch_folder;
using hexarray::testing::ran;
using hexarray::testing::read_file;
using hexarray::testing::run_program;
using hexarray::testing::write_file;

class Distributed : public in_scratch_folder {
protected:
    void SetUp() override {
        in_scratch_folder::SetUp();
        const char* path = std::getenv("PATH");
        saved_path = path != nullptr ? path : "";
        saved_prefix = std::getenv("CCACHE_PREFIX") != nullptr ? std::getenv("CCACHE_PREFIX") : "";
        had_prefix = std::getenv("CCACHE_PREFIX") != nullptr;
        unsetenv("CCACHE_PREFIX");
        // distcc where Debian puts it, and its masquerade folder.
        script("opt/bin/distcc", "exit 0");
        link("../../bin/distcc", "opt/lib/distcc/gcc");
        link("../../bin/distcc", "opt/lib/distcc/cc");
        script("opt/bin/icecc", "exit 0");
        link("icecc", "opt/bin/icerun");
        script("opt/bin/gcc", "exit 0");
        link("gcc", "opt/bin/cc");
        // ccache stubs: one that has a prefix of two words with runs of
        // spaces, one with no prefix, one too old to say (it fails).
        script("opt/bin/ccache", "[ \"$1 $2\" = '--get-config prefix_command' ] && printf '  icecc   --x\\n'");
        script("opt/plain/ccache", "[ \"$1 $2\" = '--get-config prefix_command' ] && echo");
        script("opt/old/ccache", "exit 1");
        link("../old/ccache", "opt/bin/old-ccache");
        // A ccache whose prefix is ccache again must end.
        script("opt/loop/ccache", "echo ccache");
        setenv("PATH", (root / "opt/bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        if (had_prefix) setenv("CCACHE_PREFIX", saved_prefix.c_str(), 1);
        in_scratch_folder::TearDown();
    }
    void script(const std::string& path, const std::string& body) {
        write_file(root / path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(root / path, fs::perms::owner_all);
    }
    void link(const std::string& target, const std::string& path) {
        fs::create_directories((root / path).parent_path());
        fs::create_symlink(target, root / path);
    }
    ran distributed(const std::vector<std::string>& words) {
        std::vector<std::string> argv{HEXARRAY_EMBED_BINARY, "distributed"};
        argv.insert(argv.end(), words.begin(), words.end());
        return run_program(argv, scratch);
    }

    std::string saved_path, saved_prefix;
    bool had_prefix = false;
};

struct row {
    const char* name;
    std::vector<std::string> words;
    std::string path;    // PATH below the test's folder, : between
    std::string prefix;  // CCACHE_PREFIX, where not empty
    std::string out;
};

// The table; each row runs with its own PATH and CCACHE_PREFIX.
TEST_F(Distributed, FindsTheCompilerThatSendsCompilesAway) {
    const std::vector<row> rows = {
        {"a plain compiler", {"gcc", "-O2"}, "opt/bin", "", ""},
        {"a link to it", {"cc"}, "opt/bin", "", ""},
        {"distcc as a launcher", {"distcc", "gcc"}, "opt/bin", "", "distcc\n"},
        {"distcc by its path", {(root / "opt/bin/distcc").string(), "gcc"}, "", "", "distcc\n"},
        {"the masquerade folder first on PATH", {"gcc"}, "opt/lib/distcc:opt/bin", "", "distcc\n"},
        {"a masquerade link by its path", {(root / "opt/lib/distcc/cc").string()}, "opt/bin", "", "distcc\n"},
        {"the masquerade folder later on PATH", {"gcc"}, "opt/bin:opt/lib/distcc", "", ""},
        {"icecc by a link of another name", {"icerun", "g++"}, "opt/bin", "", "icecc\n"},
        {"ccache's prefix, split at spaces", {"ccache", "gcc"}, "opt/bin", "", "icecc\n"},
        {"ccache with no prefix", {"ccache", "gcc"}, "opt/plain:opt/bin", "distcc", ""},
        {"an old ccache has the environment's", {"old-ccache", "gcc"}, "opt/bin", "/usr/bin/x distcc", "distcc\n"},
        {"an old ccache with none", {"old-ccache", "gcc"}, "opt/bin", "", ""},
        {"a ccache prefix of ccache ends", {"ccache", "gcc"}, "opt/loop:opt/bin", "", ""},
        {"a word not found", {"nowhere", "gcc"}, "opt/bin", "", ""},
        {"an empty word", {"", "distcc"}, "opt/bin", "", "distcc\n"},
        {"no word", {}, "opt/bin", "", ""},
        {"after --", {"--", "distcc"}, "opt/bin", "", "distcc\n"},
    };
    for (const row& r : rows) {
        std::string path;
        for (std::size_t at = 0; at <= r.path.size() && !r.path.empty();) {
            const std::size_t end = std::min(r.path.find(':', at), r.path.size());
            if (!path.empty()) path += ':';
            path += (root / r.path.substr(at, end - at)).string();
            at = end + 1;
        }
        setenv("PATH", path.c_str(), 1);
        if (r.prefix.empty())
            unsetenv("CCACHE_PREFIX");
        else
            setenv("CCACHE_PREFIX", r.prefix.c_str(), 1);
        // The program is run by its path, which no PATH of these finds.
        const ran got = distributed(r.words);
        EXPECT_EQ(got.status, 0) << r.name << ": " << got.err;
        EXPECT_EQ(got.out, r.out) << r.name;
    }
}

// --compiler of unit: the same bytes as --use-asm 0 --use-embed 0 where
// the compile may run elsewhere, and as asked where it runs here.
TEST_F(Distributed, UnitTakesTheTextWhereCompilesGoAway) {
    const auto unit = [&](const std::vector<std::string>& options, const std::string& out) {
        std::vector<std::string> argv{HEXARRAY_EMBED_BINARY, "unit"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"--out", out, "f", "f.asset.h", "f.inc"});
        const ran r = run_program(argv, scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(out + "/f.c");
    };
    const std::string text = unit({"--use-asm", "0", "--use-embed", "0"}, "text");
    const std::string fast = unit({"--use-asm", "1", "--use-embed", "1"}, "fast");
    ASSERT_NE(text, fast);
    EXPECT_EQ(unit({"--use-asm", "1", "--use-embed", "1", "--compiler", "distcc", "--compiler", "gcc"}, "a"), text);
    EXPECT_EQ(unit({"--compiler", "ccache", "--compiler", "gcc", "--use-asm", "1", "--use-embed", "1"}, "b"), text);
    EXPECT_EQ(unit({"--use-asm", "1", "--use-embed", "1", "--compiler", "gcc", "--compiler", "-O2"}, "c"), fast);
}

}  // namespace
