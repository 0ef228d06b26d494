// hexarray-embed unit against the files it is to write, over a table of
// option sets, and its refusals, --into -, --from and its writes, with the
// expected texts written here.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embed_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hexarray::testing::in_scratch_folder;
using hexarray::testing::names_in_tree;
using hexarray::testing::ran;
using hexarray::testing::read_file;
using hexarray::testing::run_program;
using hexarray::testing::write_file;

ran embed(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> words{HEXARRAY_EMBED_BINARY, "unit"};
    words.insert(words.end(), args.begin(), args.end());
    return run_program(words, scratch);
}

// Symbols that start one another, an asset header named with a blank and
// bytes above 0x7f, a file with no text to read; a row of options is shown
// by one file of them.
const std::vector<std::string> all_files{"a",      "a.asset.h", "a.inc",           "ab", "dir/caf\xc3\xa9 x.asset.h",
                                         "ab.inc", "a_size_",   "a_size_.asset.h", "-"};
const std::vector<std::string> one_file{"ab", "dir/caf\xc3\xa9 x.asset.h", "ab.inc"};

struct unit_case {
    const char* name;
    std::vector<std::string> options;
    const std::vector<std::string>* files;
};

void PrintTo(const unit_case& c, std::ostream* os) { *os << c.name; }

class UnitRows : public in_scratch_folder, public ::testing::WithParamInterface<unit_case> {};

// Every file and standard output byte for byte as expected. The expected
// files in tests/fixtures/embed/unit/ROW are what embed/hexarray-embed-unit,
// the shell script this step replaced, wrote with the row's options and
// files (and stdout.txt its standard output, where it wrote any).
TEST_P(UnitRows, AreTheExpectedBytes) {
    const fs::path expected = fs::path(HEXARRAY_SOURCE_DIR "/tests/fixtures/embed/unit") / GetParam().name;
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"--out", "program/deeper"});
    args.insert(args.end(), GetParam().files->begin(), GetParam().files->end());
    const ran program = embed(args, scratch);
    ASSERT_EQ(program.status, 0) << program.err;
    EXPECT_EQ(program.err, "");
    std::vector<std::string> names = names_in_tree(expected);
    ASSERT_FALSE(names.empty()) << expected;
    if (const auto at = std::find(names.begin(), names.end(), "stdout.txt"); at != names.end()) {
        names.erase(at);
        EXPECT_EQ(program.out, read_file(expected / "stdout.txt"));
    } else {
        EXPECT_EQ(program.out, "");
    }
    EXPECT_EQ(names_in_tree("program/deeper"), names);
    for (const std::string& name : names)
        EXPECT_EQ(read_file("program/deeper/" + name), read_file(expected / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Options, UnitRows,
    ::testing::Values(unit_case{"defaults", {}, &all_files},
                      unit_case{"into", {"--into", "-", "--use-asm", "1"}, &all_files},
                      unit_case{"asm_embed_export", {"--use-asm", "1", "--use-embed", "1", "--export", "1"}, &one_file},
                      unit_case{"align_section_cpp",
                                {"--align", "4096", "--section", ".rodata.$x,y-z", "--extension", "cpp"},
                                &one_file},
                      unit_case{"align_one_empty_section", {"--align", "1", "--section", ""}, &one_file},
                      unit_case{"last_value_wins", {"--align", "8", "--align", "32"}, &one_file}),
    [](const auto& info) { return std::string(info.param.name); });

class Unit : public in_scratch_folder {};

// The rule written out: each name between at-signs replaced, the include
// of no name an #error naming the symbol, and --into - the units without
// the templates' comments on standard output, the headers written as ever.
TEST_F(Unit, FillsTheTemplatesAndSaysWhereThereIsNoText) {
    const ran r = embed({"--into", "-", "--align", "64", "--out", "out", "pic", "pic.asset.h", "-"}, scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in_tree("out"), std::vector<std::string>{"pic.h"});
    EXPECT_EQ(r.out.find("@HEXARRAY_"), std::string::npos);
    EXPECT_EQ(r.out.find("\n/*"), std::string::npos) << "a comment block is left";
    EXPECT_NE(r.out.find("#include \"pic.asset.h\""), std::string::npos);
    EXPECT_NE(r.out.find("\"\\t.balign 64\\n\""), std::string::npos);
    EXPECT_NE(r.out.find("#error \"hexarray: pic was made for the assembler or #embed, which this compiler takes "
                         "neither of\""),
              std::string::npos);
    EXPECT_EQ(r.out.find("#include \"\""), std::string::npos);
    const std::string header = read_file("out/pic.h");
    EXPECT_TRUE(header.starts_with("#ifndef HEXARRAY_EMBED_DATA_pic_H\n#define HEXARRAY_EMBED_DATA_pic_H\n")) << header;
    EXPECT_NE(header.find("extern const size_t pic_size;"), std::string::npos);
}

// --from's lines are the same files as the words; a line short of a field
// is refused, naming the file.
TEST_F(Unit, FromTakesALineForEachFile) {
    write_file("list", "a\ta.asset.h\ta.inc\nab\tdir/caf\xc3\xa9 x.asset.h\t-\n");
    ASSERT_EQ(
        embed({"--out", "words", "a", "a.asset.h", "a.inc", "ab", "dir/caf\xc3\xa9 x.asset.h", "-"}, scratch).status,
        0);
    const ran mixed = embed({"--out", "from", "--from", "list"}, scratch);
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    for (const char* name : {"a.h", "a.c", "ab.h", "ab.c"})
        EXPECT_EQ(read_file(std::string("from/") + name), read_file(std::string("words/") + name)) << name;
    write_file("short", "a\ta.asset.h\n");
    const ran r = embed({"--out", "short_out", "--from", "short"}, scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("'short'"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("short_out/a.h"));
}

// A file is written only where its bytes change, and then renamed into
// place: a new inode, no name of the run's own left beside it.
TEST_F(Unit, WritesOnlyWhatChangesAndRenamesIt) {
    const std::vector<std::string> args{"--out", "out", "a", "a.asset.h", "a.inc", "b", "b.asset.h", "b.inc"};
    ASSERT_EQ(embed(args, scratch).status, 0);
    struct stat a_before {
    }, b_before{}, a_after{}, b_after{};
    ASSERT_EQ(stat("out/a.c", &a_before), 0);
    ASSERT_EQ(stat("out/b.h", &b_before), 0);
    ASSERT_EQ(embed(args, scratch).status, 0);
    ASSERT_EQ(stat("out/a.c", &a_after), 0);
    EXPECT_EQ(a_after.st_ino, a_before.st_ino);
    EXPECT_EQ(a_after.st_mtim.tv_nsec, a_before.st_mtim.tv_nsec);
    ASSERT_EQ(embed({"--out", "out", "a", "a.asset.h", "a.inc", "b", "b.asset.h", "other.inc"}, scratch).status, 0);
    ASSERT_EQ(stat("out/a.c", &a_after), 0);
    ASSERT_EQ(stat("out/b.h", &b_after), 0);
    EXPECT_EQ(a_after.st_ino, a_before.st_ino);
    EXPECT_EQ(b_after.st_ino, b_before.st_ino) << "the header holds no text's name";
    EXPECT_NE(read_file("out/b.c").find("#include \"other.inc\""), std::string::npos);
    EXPECT_EQ(names_in_tree("out"), (std::vector<std::string>{"a.c", "a.h", "b.c", "b.h"}));
}

struct refusal {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* said;
};

void PrintTo(const refusal& c, std::ostream* os) { *os << c.name; }

class UnitRefusals : public in_scratch_folder, public ::testing::WithParamInterface<refusal> {};

// Each refusal says what is wrong and writes nothing, not even the files
// before the one refused.
TEST_P(UnitRefusals, SayWhyAndWriteNothing) {
    const refusal& c = GetParam();
    const ran r = embed(c.args, scratch);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(r.err.starts_with("hexarray: ")) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(!fs::exists("out") || names_in_tree("out").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnitRefusals,
    ::testing::Values(
        refusal{
            "keyword", {"--out", "out", "ok", "a", "-", "int", "b", "-"}, 1, "'int' (for 'b') is a C or C++ keyword"},
        refusal{"cpp_keyword", {"--out", "out", "char8_t", "b", "-"}, 1, "'char8_t' (for 'b') is a C or C++ keyword"},
        refusal{"leading_digit", {"--out", "out", "9lives", "b", "-"}, 1, "'9lives' (for 'b') is no C identifier"},
        refusal{"dash", {"--out", "out", "a-b", "b", "-"}, 1, "'a-b' (for 'b') is no C identifier"},
        refusal{"utf8", {"--out", "out", "caf\xc3\xa9", "b", "-"}, 1, "is no C identifier"},
        refusal{"empty_symbol", {"--out", "out", "", "b", "-"}, 1, "'' (for 'b') is no C identifier"},
        refusal{"no_out", {"a", "b", "-"}, 2, "no --out"},
        refusal{"two_words", {"--out", "out", "a", "b"}, 2, "three words each"},
        refusal{"no_file", {"--out", "out"}, 2, "no file given"},
        refusal{"missing_value", {"--out", "out", "a", "b", "-", "--export"}, 2, "three words each"},
        refusal{"value_missing_at_end", {"--out"}, 2, "--out wants a value"},
        refusal{"unknown_option", {"--hexarray", "x", "--out", "out", "a", "b", "-"}, 2, "'--hexarray' is no option"},
        refusal{"flag_two", {"--use-asm", "2", "--out", "out", "a", "b", "-"}, 2, "take 0 or 1"},
        refusal{"extension", {"--extension", "cc", "--out", "out", "a", "b", "-"}, 2, "not 'cc'"},
        refusal{"into_file", {"--into", "x.c", "--out", "out", "a", "b", "-"}, 2, "--into takes - alone"},
        refusal{
            "section_space", {"--section", ".a b", "--out", "out", "a", "b", "-"}, 2, "SECTION '.a b' may hold only"},
        refusal{"section_quote", {"--section", ".a\"", "--out", "out", "a", "b", "-"}, 2, "may hold only"},
        refusal{"align_three", {"--align", "3", "--out", "out", "a", "b", "-"}, 2, "--align 3 is no power of two"},
        refusal{"align_zero", {"--align", "0", "--out", "out", "a", "b", "-"}, 2, "--align 0 is no power of two"},
        refusal{"align_too_big", {"--align", "536870912", "--out", "out", "a", "b", "-"}, 2, "no power of two"},
        refusal{"align_sign", {"--align", "+16", "--out", "out", "a", "b", "-"}, 2, "no power of two"},
        refusal{"asset_quote", {"--out", "out", "a", "x\".asset.h", "-"}, 1, "'x\".asset.h' (for a) holds a quote"},
        refusal{"inc_backslash", {"--out", "out", "a", "a.asset.h", "x\\y.inc"}, 1, "'x\\y.inc' (for a) holds"},
        refusal{"inc_newline", {"--out", "out", "a", "a.asset.h", "x\ny.inc"}, 1, "no #include can name"},
        refusal{"from_missing", {"--from", "nowhere", "--out", "out"}, 1, "'nowhere'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
