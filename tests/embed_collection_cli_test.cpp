// hexarray-embed collection's command line: header, unit and table with
// named options, --text and --compiler, and gzip in process, with the
// answers from outside the program (the rule written here, gzip -dc, the
// hexarray tool's format written out).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "embed_test_support.hpp"
#include "reference.hpp"

namespace {

namespace fs = std::filesystem;
using hexarray::testing::in_scratch_folder;
using hexarray::testing::names_in_tree;
using hexarray::testing::ran;
using hexarray::testing::read_file;
using hexarray::testing::run_program;
using hexarray::testing::write_file;

class CollectionLine : public in_scratch_folder {
protected:
    ran collection(const std::vector<std::string>& args) {
        std::vector<std::string> words{HEXARRAY_EMBED_BINARY, "collection"};
        words.insert(words.end(), args.begin(), args.end());
        return run_program(words, scratch);
    }
    // A list of the plan's form: NAME PATH SYMBOL TYPE COMPRESS.
    void write_list(const std::string& path, const std::string& compress = "-") {
        write_file("files/a.txt", "a\n");
        write_file("files/caf\xc3\xa9.bin", std::string("\x00\xff\x80", 3));
        write_file(path, "a.txt\t" + (root / "files/a.txt").string() + "\thexarray_w_0_1\ttext/plain\t" + compress +
                             "\ncaf\xc3\xa9.bin\t" + (root / "files/caf\xc3\xa9.bin").string() +
                             "\thexarray_w_0_2\tapplication/octet-stream\t" + compress + "\n");
    }
};

struct bad_line {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const bad_line& c, std::ostream* os) { *os << c.name; }

class CollectionBadLine : public CollectionLine, public ::testing::WithParamInterface<bad_line> {};

// A command line the step cannot take is 2, with its usage, and writes nothing.
TEST_P(CollectionBadLine, IsTwoAndWritesNothing) {
    write_list("list");
    write_file("index", "");
    const ran r = collection(GetParam().args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("usage: hexarray-embed collection"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CollectionBadLine,
    ::testing::Values(bad_line{"header_positional", {"header", "web", "0", "out"}},
                      bad_line{"header_no_out", {"header", "--name", "web", "--export", "0"}},
                      bad_line{"header_twice",
                               {"header", "--name", "web", "--name", "w", "--export", "0", "--out", "out"}},
                      bad_line{"header_export_two", {"header", "--name", "web", "--export", "2", "--out", "out"}},
                      bad_line{"header_no_value", {"header", "--name", "web", "--export", "0", "--out"}},
                      bad_line{"unit_positional", {"unit", "0", "0", "", "list", "out/u.c", "out/i"}},
                      bad_line{"unit_hexarray",
                               {"unit", "--use-asm", "0", "--use-embed", "0", "--hexarray", "hexarray", "--list",
                                "list", "--output", "out/u.c", "--index", "out/i"}},
                      bad_line{"unit_no_text",
                               {"unit", "--use-asm", "0", "--use-embed", "0", "--list", "list", "--output", "out/u.c",
                                "--index", "out/i"}},
                      bad_line{"unit_text_two",
                               {"unit", "--use-asm", "0", "--use-embed", "0", "--text", "2", "--list", "list",
                                "--output", "out/u.c", "--index", "out/i"}},
                      bad_line{"table_positional", {"table", "web", "0", "0", "list", "out/t.c", "index"}},
                      bad_line{"table_no_index",
                               {"table", "--name", "web", "--export", "0", "--use-asm", "0", "--list", "list",
                                "--output", "out/t.c"}},
                      bad_line{"all_positional", {"all", "web", "0", "0", "0", "", ".", "out", "files/a.txt"}},
                      bad_line{"no_step", {"frob"}}),
    [](const auto& info) { return std::string(info.param.name); });

// header writes the collection's header, and the entry type and the C++
// view in --types (or --out where none is given).
TEST_F(CollectionLine, HeaderTakesNamedOptions) {
    const ran r = collection({"header", "--out", "out", "--export", "1", "--name", "web", "--types", "types"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in_tree("out"), std::vector<std::string>{"web.h"});
    EXPECT_EQ(names_in_tree("types"), (std::vector<std::string>{"hexarray/collection.hpp", "hexarray_collection.h"}));
    EXPECT_NE(read_file("out/web.h").find("web_find"), std::string::npos);
    ASSERT_EQ(collection({"header", "--name", "web", "--export", "0", "--out", "alone"}).status, 0);
    EXPECT_EQ(names_in_tree("alone"),
              (std::vector<std::string>{"hexarray/collection.hpp", "hexarray_collection.h", "web.h"}));
}

// --text 1 writes each file's text as the hexarray tool writes it, and the
// unit includes it; --text 0 writes none.
TEST_F(CollectionLine, UnitWritesTheTextOnlyWithText) {
    write_list("list");
    for (const char* text : {"0", "1"}) {
        const std::string out = std::string("out") + text;
        fs::create_directories(out);
        const ran r = collection({"unit", "--use-asm", "1", "--use-embed", "1", "--text", text, "--list", "list",
                                  "--output", out + "/u.c", "--index", out + "/i"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fs::exists(out + "/hexarray_w_0_1.inc"), text[0] == '1');
        EXPECT_EQ(read_file(out + "/u.c").find("#include \"hexarray_w_0_2.inc\"") != std::string::npos, text[0] == '1');
    }
    EXPECT_EQ(read_file("out1/hexarray_w_0_2.inc"),
              hexarray::testing::reference_text(std::string("\x00\xff\x80", 3)) + "\n");
    EXPECT_NE(read_file("out0/u.c").find("#error \"hexarray: hexarray_w_0_1 was made for the assembler or #embed"),
              std::string::npos);
}

// A folder that a unit of the earlier layout wrote into (a copy, an asset
// header and a header for each file, and for its gzip'd bytes) keeps none
// of those once the unit is made again, and every other file it holds.
TEST_F(CollectionLine, UnitRemovesTheEarlierLayoutsFiles) {
    write_list("list");
    const std::string sum(64, 'a');
    const std::vector<std::string> earlier{"hexarray_w_0_1.h",
                                           "hexarray_w_0_1.asset.h",
                                           "hexarray_w_0_1.asset.h.hexarray-record",
                                           "hexarray_w_0_1.asset." + sum,
                                           "hexarray_w_0_1.gz",
                                           "hexarray_w_0_1_gz.h",
                                           "hexarray_w_0_1_gz.asset.h",
                                           "hexarray_w_0_1_gz.asset." + sum,
                                           "hexarray_w_0_2.h",
                                           "hexarray_w_0_2.asset.h",
                                           "hexarray_w_0_2.asset." + sum};
    // Names that only look alike: another symbol, no hash, another ending.
    const std::vector<std::string> kept{"hexarray_w_0_3.h", "hexarray_w_0_1.asset.abc", "hexarray_w_0_1.txt",
                                        "hexarray_w_0_12.h", "w.h"};
    for (const std::string& name : earlier) write_file("out/" + name, "earlier\n");
    for (const std::string& name : kept) write_file("out/" + name, "kept\n");
    const ran r = collection({"unit", "--use-asm", "1", "--use-embed", "0", "--text", "0", "--list", "list", "--output",
                              "out/w_files.c", "--index", "out/i"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& name : earlier) EXPECT_FALSE(fs::exists("out/" + name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(read_file("out/" + name), "kept\n") << name;
}

// The texts in the folder are the ones the unit includes: those of a file
// removed, of gzip'd bytes no longer kept, or of a unit that has left the
// text, go; another unit's or collection's stay.
TEST_F(CollectionLine, UnitKeepsTheTextsItIncludesAlone) {
    std::string big;
    for (int i = 0; i < 400; ++i) big += "line " + std::to_string(i % 7) + "\n";
    write_file("tree/a.txt", big);
    write_file("tree/b.txt", big + "b");
    write_file("tree/c.txt", "c");
    const std::vector<std::string> others{"hexarray_w_1_1.inc", "hexarray_w_0_1_1.inc", "hexarray_w_0_x.inc",
                                          "hexarray_v_0_5.inc"};
    for (const std::string& name : others) write_file("out/" + name, "other\n");
    const auto texts = [&] {
        std::vector<std::string> included, there;
        const std::string unit = read_file("out/w_files.c");
        for (std::size_t at = unit.find("#include \""); at != std::string::npos;
             at = unit.find("#include \"", at + 1)) {
            const std::size_t from = at + 10;
            const std::string name = unit.substr(from, unit.find('"', from) - from);
            if (name.ends_with(".inc")) included.push_back(name);
        }
        for (const std::string& name : names_in_tree("out"))
            if (name.ends_with(".inc") && std::find(others.begin(), others.end(), name) == others.end())
                there.push_back(name);
        std::sort(included.begin(), included.end());
        return std::pair{included, there};
    };
    const std::vector<std::string> all{"all", "--name",    "w", "--directory", "tree", "--compress", "gzip", "--out",
                                       "out", "--use-asm", "1", "--use-embed", "1",    "--text"};
    const auto run = [&](const char* text) {
        std::vector<std::string> args = all;
        args.push_back(text);
        const ran r = collection(args);
        ASSERT_EQ(r.status, 0) << r.err;
    };
    run("1");
    auto [included, there] = texts();
    EXPECT_EQ(included.size(), 5U);  // three files, two of them gzip'd
    EXPECT_EQ(there, included);
    // b.txt removed, and a.txt too small now for its gzip'd bytes.
    fs::remove("tree/b.txt");
    write_file("tree/a.txt", "a");
    run("1");
    std::tie(included, there) = texts();
    EXPECT_EQ(included.size(), 2U);
    EXPECT_EQ(there, included);
    run("0");
    std::tie(included, there) = texts();
    EXPECT_TRUE(included.empty());
    EXPECT_EQ(there, included);
    for (const std::string& name : others) EXPECT_EQ(read_file("out/" + name), "other\n") << name;
}

// Two indexes are the table of their lines one after the other.
TEST_F(CollectionLine, TableTakesEachIndex) {
    write_list("list");
    fs::create_directories("out");
    ASSERT_EQ(collection({"unit", "--use-asm", "0", "--use-embed", "0", "--text", "1", "--list", "list", "--output",
                          "out/u.c", "--index", "out/i"})
                  .status,
              0);
    const std::string index = read_file("out/i");
    const std::size_t second = index.find('\n') + 1;
    write_file("out/i1", index.substr(0, second));
    write_file("out/i2", index.substr(second));
    // No assembler's include, whose path would name each output.
    const std::vector<std::string> table{"table", "--name", "w", "--export", "0", "--use-asm", "0", "--list", "list"};
    std::vector<std::string> one = table, two = table;
    // Of one name, in two folders: the table names the file of its data's path by its own.
    fs::create_directories("out/one");
    fs::create_directories("out/two");
    one.insert(one.end(), {"--output", "out/one/t.c", "--index", "out/i"});
    two.insert(two.end(), {"--index", "out/i1", "--output", "out/two/t.c", "--index", "out/i2"});
    ASSERT_EQ(collection(one).status, 0);
    const ran r = collection(two);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("out/two/t.c"), read_file("out/one/t.c"));
    // The name's nine bytes escaped, last in the names, and the file's
    // unit reached through its function.
    EXPECT_NE(read_file("out/one/t.c").find("caf\\303\\251.bin\";"), std::string::npos);
    EXPECT_NE(read_file("out/one/t.c").find("return hexarray_w_0(offset);"), std::string::npos);
}

// A table the step cannot make names the file it stops at: an index that
// lacks a file of the list (as a build that ran beside another one, which
// changed the plan under it, leaves it) and an index it cannot read.
TEST_F(CollectionLine, TableThatCannotBeMadeNamesTheFile) {
    write_list("list");
    fs::create_directories("out");
    ASSERT_EQ(collection({"unit", "--use-asm", "0", "--use-embed", "0", "--text", "1", "--list", "list", "--output",
                          "out/u.c", "--index", "out/i"})
                  .status,
              0);
    const std::string index = read_file("out/i");
    write_file("out/first", index.substr(0, index.find('\n') + 1));
    struct stop {
        const char* index;
        std::vector<std::string> named;
    };
    const std::vector<stop> stops{
        {"out/first", {(root / "files/caf\xc3\xa9.bin").string(), "'caf\xc3\xa9.bin'", "build again"}},
        {"out/none", {"out/none"}},
    };
    for (const stop& s : stops) {
        const ran r = collection({"table", "--name", "w", "--export", "0", "--use-asm", "1", "--list", "list",
                                  "--output", "out/t.c", "--index", s.index});
        EXPECT_EQ(r.status, 1) << s.index;
        for (const std::string& n : s.named) EXPECT_NE(r.err.find(n), std::string::npos) << n << " in " << r.err;
        EXPECT_FALSE(fs::exists("out/t.c")) << s.index;
    }
}

// A table's record holds a file's length in 5 bytes (up to 1 TiB) and its
// gzip'd bytes' length in 4: the table step takes the largest of each and
// refuses one more, naming the file, from an index written here by hand
// (the unit step would have to read a file of a terabyte).
TEST_F(CollectionLine, TableTakesTheLargestLengthsItsRecordHolds) {
    write_list("list");
    fs::create_directories("out");
    const std::string sum(64, 'a');
    struct lengths {
        const char* name;
        std::string size, gzip_size;
        int status;
        std::vector<std::string> said;
    };
    const std::string path = (root / "files/a.txt").string();
    const std::vector<lengths> cases{
        {"file_of_1_tib_less_a_byte", "1099511627775", "", 0, {}},
        {"file_of_1_tib", "1099511627776", "", 1, {"'a.txt'", path, "1 TiB"}},
        {"gzip_of_4_gib_less_a_byte", "1099511627775", "4294967295", 0, {}},
        {"gzip_of_4_gib", "1099511627775", "4294967296", 1, {"'a.txt'", "4 GiB of gzip'd bytes"}},
    };
    for (const lengths& c : cases) {
        std::string index = "hexarray_w_0_1\t" + c.size + "\t" + sum + "\t16\n";
        if (!c.gzip_size.empty()) index += "hexarray_w_0_1_gz\t" + c.gzip_size + "\t" + sum + "\t1099511627808\n";
        index += "hexarray_w_0_2\t3\t" + sum + "\t32\n";
        write_file("out/i", index);
        const std::string output = std::string("out/") + c.name + ".c";
        const ran r = collection({"table", "--name", "w", "--export", "0", "--use-asm", "0", "--list", "list",
                                  "--output", output, "--index", "out/i"});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        for (const std::string& n : c.said) EXPECT_NE(r.err.find(n), std::string::npos) << n << " in " << r.err;
        EXPECT_EQ(fs::exists(output), c.status == 0) << c.name;
    }
}

// A record gives a unit 6 bits and a media type a byte: a plan takes 64
// units and 256 types (one more of each is refused, as the equivalence
// rows units65 and types257 show).
TEST_F(CollectionLine, PlanTakesTheMostUnitsAndTypesARecordHolds) {
    std::vector<std::string> args{"plan", "--name", "w", "--directory", "tree", "--units", "64", "--out", "out"};
    for (int i = 0; i < 256; ++i) {
        const std::string n = std::to_string(i);
        write_file(std::string("tree/f").append(n).append(".t").append(n), n);
        args.insert(args.end(), {"--media-type", std::string("t").append(n).append("=x/t").append(n)});
    }
    const ran r = collection(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("out/units"), "64\n");
    // Each file of its own type, as the list tells: its fourth field.
    std::vector<std::string> types;
    const std::string list = read_file("out/files.list");
    for (std::size_t at = 0; at < list.size(); at = list.find('\n', at) + 1) {
        std::size_t field = at;
        for (int f = 0; f < 3; ++f) field = list.find('\t', field) + 1;
        types.push_back(list.substr(field, list.find('\t', field) - field));
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types.size(), 256u);
    EXPECT_EQ(std::unique(types.begin(), types.end()), types.end());
}

// --units auto: a unit for each 256 files or each 4 MiB, whichever gives
// more, up to 16, and never more units than files, since a file is never
// split and a unit of none is a compile for nothing.
TEST_F(CollectionLine, AutoUnitsAreNeverMoreThanTheFiles) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    struct tree {
        const char* name;
        std::vector<std::size_t> sizes;
        const char* units;
    };
    const std::vector<tree> trees{
        {"one_of_9_mib", {9 * mib}, "1"},
        {"two_of_9_mib_and_1", {9 * mib, 1}, "2"},
        {"three_of_5_mib", {5 * mib, 5 * mib, 5 * mib}, "3"},
        {"257_tiny", std::vector<std::size_t>(257, 1), "2"},
        {"20_of_1_mib", std::vector<std::size_t>(20, mib), "5"},
    };
    for (const tree& t : trees) {
        for (std::size_t i = 0; i < t.sizes.size(); ++i)
            write_file(std::string(t.name) + "/f" + std::to_string(i), std::string(t.sizes[i], 'x'));
        const std::string out = std::string("out_") + t.name;
        const ran r = collection({"plan", "--name", "w", "--directory", t.name, "--units", "auto", "--out", out});
        ASSERT_EQ(r.status, 0) << t.name << ": " << r.err;
        EXPECT_EQ(read_file(out + "/units"), std::string(t.units) + "\n") << t.name;
    }
}

// gzip in process: no gzip on PATH, each file's gzip'd bytes (here read
// back from their text, "0x%02x, " a byte) with gzip's header of no name and
// no time at the best level, and gzip -dc gives the file's bytes.
TEST_F(CollectionLine, GzipsWithNoGzipOnPath) {
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "line " + std::to_string(i % 13) + "\n";
    write_file("tree/big.txt", big);
    write_file("tree/tiny", "x");
    write_file("tree/high\xc3\xa9", std::string(500, '\xe9'));
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path != nullptr ? old_path : "";
    fs::create_directories("nothing");
    setenv("PATH", (root / "nothing").c_str(), 1);
    const ran r =
        collection({"all", "--name", "w", "--directory", "tree", "--compress", "gzip", "--text", "1", "--out", "out"});
    setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(r.status, 0) << r.err;
    // The tiny file does not shrink, and has no gzip'd bytes.
    std::vector<std::string> gz;
    for (const std::string& name : names_in_tree("out"))
        if (name.ends_with("_gz.inc")) gz.push_back(name);
    ASSERT_EQ(gz.size(), 2U);
    for (const std::string& name : gz) {
        const std::string text = read_file("out/" + name);
        std::string bytes;
        for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 4))
            bytes += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
        // ID, deflate, no flags, mtime 0, "best" (2), Unix (3).
        EXPECT_EQ(bytes.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10)) << name;
        write_file("gzipped/" + name + ".gz", bytes);
        const ran plain = run_program({"gzip", "-dc", "gzipped/" + name + ".gz"}, scratch);
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_TRUE(plain.out == big || plain.out == std::string(500, '\xe9')) << name;
        // Kept only where smaller than the file.
        EXPECT_LT(bytes.size(), plain.out.size()) << name;
    }
}

// --compiler of plan|all and unit: a compile that may run elsewhere gets
// the text and neither the assembler's include nor #embed.
TEST_F(CollectionLine, CompilerThatSendsCompilesAwayTakesTheText) {
    write_file("bin/distcc", "#!/bin/sh\n");
    fs::permissions("bin/distcc", fs::perms::owner_all);
    write_file("tree/a.txt", "a\n");
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path != nullptr ? old_path : "";
    setenv("PATH", (root / "bin").string().append(":").append(saved).c_str(), 1);
    const auto all = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> args{"all", "--name", "w", "--directory", "tree", "--out", out};
        args.insert(args.end(), more.begin(), more.end());
        const ran r = collection(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(out + "/w_files.c");
    };
    const std::string text = all("text", {"--text", "1"});
    const std::string away =
        all("away", {"--use-asm", "1", "--use-embed", "1", "--compiler", "distcc", "--compiler", "cc"});
    const std::string here = all("here", {"--use-asm", "1", "--use-embed", "1", "--compiler", "cc"});
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(away, text);
    EXPECT_TRUE(fs::exists("away/hexarray_w_0_1.inc"));
    EXPECT_NE(here, text);
    EXPECT_FALSE(fs::exists("here/hexarray_w_0_1.inc"));
}

}  // namespace
