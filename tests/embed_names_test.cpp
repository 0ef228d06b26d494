// hexarray-embed names: the symbol of each path, and the refusals CMake
// passes on, with each answer written here as the rule says it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "embed_test_support.hpp"

namespace {

using hexarray::testing::ran;
using hexarray::testing::run_program;

// A folder of this process's own for the output caught: CTest runs each
// test as a process of its own, many at once, and they would share
// TempDir's files.
struct own_folder {
    std::string path = ::testing::TempDir() + "hexarray-names-XXXXXX";
    own_folder() {
        if (mkdtemp(path.data()) == nullptr) path = ::testing::TempDir();
    }
    ~own_folder() { (void)rmdir(path.c_str()); }
    own_folder(const own_folder&) = delete;
    own_folder& operator=(const own_folder&) = delete;
};

ran names(const std::vector<std::string>& args) {
    static const own_folder scratch;
    std::vector<std::string> words{HEXARRAY_EMBED_BINARY, "names"};
    words.insert(words.end(), args.begin(), args.end());
    return run_program(words, scratch.path);
}

// One line for each path, in their order; names that start one another
// stay apart, a character above 0x7f is one _ however many bytes it takes.
TEST(Names, AreTheFileNamesMadeIdentifiers) {
    const ran r = names({"--", "assets/a", "a.b", "a.b.c", "dir.d/ab", "9lives.txt", "x/caf\xc3\xa9.txt",
                         "\xe2\x82\xac\xf0\x9f\x98\x80", "about us.html", "--symbol", "_", "a\303b", "a\200b",
                         "/top/_9", std::string("\xc2\xbfq"), "y\xbf", "z\xc0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "a\n"
              "a_b\n"
              "a_b_c\n"
              "ab\n"
              "_9lives_txt\n"
              "caf__txt\n"
              "__\n"
              "about_us_html\n"
              "__symbol\n"
              "_\n"
              "a_b\n"  // a lead byte alone is a character
              "ab\n"   // and a continuation byte alone is none
              "_9\n"
              "_q\n"  // the last continuation byte, 0xbf, goes too
              "y\n"
              "z_\n");  // and 0xc0, none, is a character
    EXPECT_EQ(r.err, "");
}

TEST(Names, SymbolNamesTheOnePath) {
    EXPECT_EQ(names({"--symbol", "logo_png", "img/logo.png"}).out, "logo_png\n");
    EXPECT_EQ(names({"--symbol", "x", "a", "b"}).status, 2);
    EXPECT_EQ(names({"--symbol", "x"}).status, 2);
    EXPECT_EQ(names({}).status, 2);
    EXPECT_EQ(names({"--collection"}).status, 2);
    EXPECT_EQ(names({"--collection", "web", "a"}).status, 2);
    EXPECT_EQ(names({"--shout", "a"}).status, 2);
}

struct refusal {
    const char* name;
    std::vector<std::string> args;
    std::string said;
};

void PrintTo(const refusal& c, std::ostream* os) { *os << c.name; }

class NamesRefused : public ::testing::TestWithParam<refusal> {};

// The whole message, as CMake said it before it asked the program.
TEST_P(NamesRefused, WithTodaysMessage) {
    const ran r = names(GetParam().args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hexarray: " + GetParam().said + "\n");
    EXPECT_EQ(r.out, "");
}

std::vector<refusal> refusals() {
    std::vector<refusal> rows = {
        {"keyword", {"x/int"}, "'int' (for 'x/int') is a C or C++ keyword; give another name with SYMBOL <name>"},
        {"cpp_keyword",
         {"co_await"},
         "'co_await' (for 'co_await') is a C or C++ keyword; give another name with SYMBOL <name>"},
        {"c23_keyword",
         {"a", "_BitInt"},
         "'_BitInt' (for '_BitInt') is a C or C++ keyword; give another name with SYMBOL <name>"},
        {"symbol_keyword",
         {"--symbol", "typeof", "a.txt"},
         "'typeof' (for 'a.txt') is a C or C++ keyword; give another name with SYMBOL <name>"},
        {"symbol_digit",
         {"--symbol", "1x", "a.txt"},
         "'1x' (for 'a.txt') is no C identifier; give one with SYMBOL <name>"},
        {"symbol_dash",
         {"--symbol", "a-b", "a.txt"},
         "'a-b' (for 'a.txt') is no C identifier; give one with SYMBOL <name>"},
        {"symbol_utf8",
         {"--symbol", "\xc3\xa9", "a.txt"},
         "'\xc3\xa9' (for 'a.txt') is no C identifier; give one with SYMBOL <name>"},
        {"no_file_name", {"dir/"}, "'' (for 'dir/') is no C identifier; give one with SYMBOL <name>"},
        {"collection_keyword", {"--collection", "while"}, "'while' is a C or C++ keyword"},
        {"collection_digit",
         {"--collection", "1web"},
         "'1web' is no C identifier; a collection's name starts its symbols"},
        {"collection_dot",
         {"--collection", "web.ui"},
         "'web.ui' is no C identifier; a collection's name starts its symbols"},
        {"collection_empty", {"--collection", ""}, "'' is no C identifier; a collection's name starts its symbols"},
    };
    // Each character no build step can take, in a folder's name and the
    // file's, the first path fine.
    const std::string syntax = ", which CMake, Make or Ninja would take for syntax; rename it";
    for (const char* c : {"[", "]", "\\", ";", "|", ":", "?", "$("}) {
        const std::string path = std::string("d") + c + "/f";
        const std::string in_name = std::string("d/f").append(c);
        const std::string holds = std::string("' holds a '").append(c).append("'").append(syntax);
        rows.push_back({"char", {"ok", path}, std::string("'").append(path).append(holds)});
        rows.push_back({"char", {in_name}, std::string("'").append(in_name).append(holds)});
    }
    for (const int code : {0x01, 0x09, 0x0a, 0x1f, 0x7f}) {
        const std::string path = std::string("a") + static_cast<char>(code) + "b";
        char shown[48];
        (void)std::snprintf(shown, sizeof shown, "a control character (0x%02x)", code);
        rows.push_back(
            {"control", {path}, std::string("'").append(path).append("' holds ").append(shown).append(syntax)});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, NamesRefused, ::testing::ValuesIn(refusals()), [](const auto& info) {
    return std::string(info.param.name) + "_" + std::to_string(info.index);
});

// A path that holds a $ alone, a space, # or a quote is fine.
TEST(Names, OtherBytesAreFine) {
    const ran r = names({"a$b", "c d#e", "f'g\"h", "{i}", "j(k)"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a_b\nc_d_e\nf_g_h\n_i_\nj_k_\n");
}

}  // namespace
