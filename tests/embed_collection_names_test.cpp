// The collection step's names, symbols, refusals and order, with each
// expected answer written here as the rule says it.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "embed/collection.hpp"
#include "embed/names.hpp"
#include "embed_test_support.hpp"

namespace {

using hexarray::embed::collection_plan;
using hexarray::embed::embed_collection;
using hexarray::embed::entry_name;
using hexarray::embed::glob;
using hexarray::embed::is_keyword;
using hexarray::embed::plan_collection;
using hexarray::testing::caught_stderr;
using hexarray::testing::in_scratch_folder;
using hexarray::testing::write_file;
namespace fs = std::filesystem;

// Checks how a collection of files is planned: the order and symbols of its entries, and the
// names, characters and trees that are refused. Tests on this fixture write files below root, hand
// plan_collection a command line as words, and compare the status, the entries or the exact text
// on stderr. plan() makes that call and captures what it said; refusal() goes through plan() and
// expects status 1. The keyword, entry name and glob functions are called directly, the last two
// from tables of rows whose PrintTo writes the row as text a test's name can hold.
class CollectionNames : public in_scratch_folder {
protected:
    // The plan of `args`, and what it said; its status in `status`.
    collection_plan plan(const std::vector<std::string>& args, std::string& said, int& status) {
        // Returned after a refusal too, so a caller looks at status before it trusts the entries.
        collection_plan p;
        // Has to exist before plan_collection runs, or the message would go to the real stderr and
        // `said` would miss it. It ends with this call, which leaves the same file free for the
        // next capture.
        caught_stderr err(scratch / "err");
        status = plan_collection(args, p);
        said = err.text();
        return p;
    }
    std::string refusal(const std::vector<std::string>& args) {
        std::string said;
        int status = 0;
        (void)plan(args, said, status);
        // An EXPECT, since GoogleTest's fatal ASSERT_ macros only work in functions that return
        // void, and this one must hand the text back for comparison.
        EXPECT_EQ(status, 1) << said;
        return said;
    }
};

// Names that start one another sort as memcmp does, the shorter first, and
// bytes above 0x7f after ASCII; a name of 255 bytes is a name like another.
TEST_F(CollectionNames, TheOrderIsTheBytesTheShorterFirst) {
    // 251 + 4 = 255 bytes, the longest single name that common Linux file systems take.
    const std::string long_name = std::string(251, 'n') + ".txt";
    for (const std::string name : {"a/b", "dir/x", "dir-a/x", "dir.b", "dir2/x", "été/ü.txt"})
        write_file(root / "tree" / name, name);
    write_file(root / "tree" / long_name, "long");
    for (const std::string name : {"a", "a-b", "a.b", "a_b"}) write_file(root / "files" / name, name);
    std::string said;
    int status = 1;
    // The files after -- are listed out of order, a_b first, so the order checked below cannot
    // simply be that of the arguments. With --base files they lose that folder, and "files/a"
    // becomes the entry "a" beside the tree's "a/b".
    const collection_plan p = plan({"--name", "web", "--directory", "tree", "--base", "files", "--out", "out", "--",
                                    "files/a_b", "files/a.b", "files/a", "files/a-b"},
                                   said, status);
    ASSERT_EQ(status, 0) << said;
    // Whole names are compared, not folder by folder: after "a" come '-' (0x2d), '.' (0x2e), '/'
    // (0x2f) and '_' (0x5f), so the tree's "a/b" falls between two of the listed files. In the
    // same way "dir-a/x" and "dir.b" precede "dir/x", and '2' (0x32) follows it. The UTF-8 "é"
    // starts with 0xc3 and sorts last; compared as signed chars it would come first.
    const std::vector<std::string> expected = {"a",     "a-b",   "a.b",    "a/b",     "a_b",      "dir-a/x",
                                               "dir.b", "dir/x", "dir2/x", long_name, "été/ü.txt"};
    std::vector<std::string> names;
    for (const auto& e : p.entries) names.push_back(e.name);
    EXPECT_EQ(names, expected);
    // No --units is given here and both symbols are in unit 0. The count within a unit starts at
    // 1, so entry 10 ends in _11.
    EXPECT_EQ(p.entries[0].symbol, "hexarray_web_0_1");
    EXPECT_EQ(p.entries[10].symbol, "hexarray_web_0_11");
    // DIRECTORY was given as the relative "tree", yet the entry's path starts at root.
    EXPECT_EQ(p.entries[10].path, (root / "tree/été/ü.txt").string());
}

// A file's unit is its name's hash h = h * 31 + byte (mod 2^32), mod the
// units; its symbol counts within the unit in the table's order.
TEST_F(CollectionNames, SymbolsCountWithinTheUnitOfTheirNamesHash) {
    for (const std::string name : {"a/b", "dir/x", "été/ü.txt"}) write_file(root / "tree" / name, name);
    for (const std::string name : {"a", "a-b", "a.b", "a_b"}) write_file(root / "files" / name, name);
    std::string said;
    int status = 1;
    const collection_plan p = plan({"--name", "web", "--directory", "tree", "--units", "4", "--base", "files", "--out",
                                    "out", "--", "files/a", "files/a-b", "files/a.b", "files/a_b"},
                                   said, status);
    ASSERT_EQ(status, 0) << said;
    // For "a-b": 97 * 31 + 45 = 3052, then 3052 * 31 + 98 = 94710, and 94710 mod 4 = 2, so unit 2.
    // "a" is 97 mod 4 = 1. The second number follows the sorted table: "a" and "a.b" share unit 1
    // and get 1 and 2, although "a-b" of unit 2 stands between them.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "hexarray_web_1_1"},         {"a-b", "hexarray_web_2_1"}, {"a.b", "hexarray_web_1_2"},
        {"a/b", "hexarray_web_0_1"},       {"a_b", "hexarray_web_0_2"}, {"dir/x", "hexarray_web_2_2"},
        {"été/ü.txt", "hexarray_web_2_3"},
    };
    // The loop indexes p.entries by the length of expected, so a plan of another size must stop
    // the test here.
    ASSERT_EQ(p.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.entries[i].name, expected[i].first);
        EXPECT_EQ(p.entries[i].symbol, expected[i].second) << expected[i].first;
    }
    // The units asked for, not those in use: none of the seven names falls in unit 3.
    EXPECT_EQ(p.units, 4U);
}

struct refused_row {
    const char* file;   // below the tree
    const char* shown;  // what the message says it holds
};
// A row's text in a test's name: bytes that CTest or CMake could read as
// syntax (; [ ] $ ( ) \ and the like) and bytes above 0x7f as %XX.
void print_as_name(const char* text, std::ostream* os) {
    // Used for the two hex digits of an escaped byte: ';' is 0x3b and prints as %3B. A '%' is not
    // in `plain`, so it is escaped too, and a literal one cannot be mistaken for the start of an
    // escape.
    static constexpr char digits[] = "0123456789ABCDEF";
    static constexpr std::string_view plain = "./*?-_ ";
    for (const char* c = text; *c != '\0'; ++c) {
        // char may be signed; a negative value is undefined for std::isalnum and would give a
        // wrong index into digits.
        const auto byte = static_cast<unsigned char>(*c);
        // The 0x80 test comes first because what isalnum says of higher bytes depends on the
        // locale.
        if (byte < 0x80 && (std::isalnum(byte) != 0 || plain.find(*c) != std::string_view::npos)) {
            *os << *c;
        } else {
            *os << '%' << digits[byte >> 4U] << digits[byte & 15U];
        }
    }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// refused_row; without it the struct would be printed as raw bytes.
void PrintTo(const refused_row& r, std::ostream* os) { print_as_name(r.file, os); }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one CollectionNames already has.
class RefusedCharacter : public CollectionNames, public ::testing::WithParamInterface<refused_row> {};

// Each character a build system could not carry is refused, naming the
// file as it is (a backslash too) and the character.
TEST_P(RefusedCharacter, IsNamedWithTheFile) {
    // One string serves as the file written, the argument and the text expected in the message, so
    // any rewriting of the path on the way would show as a difference.
    const std::string path = (root / "tree").string() + "/" + GetParam().file;
    write_file(path, "x");
    const std::string said = refusal({"--name", "web", "--base", (root / "tree").string(), "--out", "out", "--", path});
    EXPECT_EQ(said, "hexarray: collection web: '" + path + "' holds " + GetParam().shown +
                        ", which CMake, Make or Ninja would take for syntax; rename it\n");
}

// "a\\nb" is a backslash and the letter n, not a line break, and so must be reported as a
// backslash. The literal after \x01 is split because a hex escape takes as many digits as follow:
// "\x01b" would be the single byte 0x1b.
INSTANTIATE_TEST_SUITE_P(Rows, RefusedCharacter,
                         ::testing::Values(refused_row{"a;b", "a ';'"}, refused_row{"a[1", "a '['"},
                                           refused_row{"a]", "a ']'"}, refused_row{"x$(y)", "a '$('"},
                                           refused_row{"a|b", "a '|'"}, refused_row{"a:b", "a ':'"},
                                           refused_row{"a?b", "a '?'"}, refused_row{"a\\b", "a '\\'"},
                                           refused_row{"a\\nb", "a '\\'"}, refused_row{"dir\\/x", "a '\\'"},
                                           refused_row{"a\x01"
                                                       "b",
                                                       "a control character (0x01)"},
                                           refused_row{"a\x1f", "a control character (0x1f)"},
                                           refused_row{"a\x7f", "a control character (0x7f)"},
                                           refused_row{"a\tb", "a control character (0x09)"}));

// A $ alone, a blank, # and bytes above 0x7f are fine in a path.
TEST_F(CollectionNames, CharactersThatAreFineAreKept) {
    // "dollar$.txt" is the counterpart of the refused "x$(y)": the $ is only reported together
    // with the parenthesis after it. A double quote is accepted as well.
    for (const std::string name : {"dollar$.txt", "with space", "hash#", "q\"x", "été"})
        write_file(root / "t" / name, "x");
    std::string said;
    int status = 1;
    const collection_plan p = plan({"--name", "web", "--directory", "t", "--out", "out"}, said, status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(p.entries.size(), 5U);
}

// The backslash in a DIRECTORY and a PREFIX is named as given, not taken
// for an escape.
TEST_F(CollectionNames, ABackslashIsNamedAsItIs) {
    write_file(root / "a\\tb" / "x", "x");
    EXPECT_EQ(refusal({"--name", "web", "--directory", (root / "a\\tb").string(), "--out", "out"}),
              "hexarray: collection web: DIRECTORY '" + (root / "a\\tb").string() +
                  "' holds a '\\', which CMake, Make or Ninja would take for syntax; rename it\n");
    // The DIRECTORY here is the one refused just above, yet the message is about PREFIX, so the
    // prefix must be checked first. Its message has no "rename it", as a prefix is not a file on
    // disk.
    EXPECT_EQ(
        refusal({"--name", "web", "--directory", (root / "a\\tb").string(), "--prefix", "p\\n/", "--out", "out"}),
        "hexarray: collection web: PREFIX 'p\\n/' holds a '\\', which CMake, Make or Ninja would take for syntax\n");
}

// A keyword of C or C++ is no collection's name, through every step that
// takes one; a name that only looks like one is fine.
TEST_F(CollectionNames, KeywordsAreRefusedAsANameByEveryStep) {
    write_file(root / "t" / "x", "x");
    for (const std::string name : {"int", "class", "_Bool", "co_await", "typeof_unqual", "and_eq", "nullptr"}) {
        const std::string expected = "hexarray: collection '" + name +
                                     "': the name is a C or C++ keyword; a collection's name starts its symbols\n";
        EXPECT_EQ(refusal({"--name", name, "--directory", "t", "--out", "out"}), expected);
        // Opens the same file as plan() does, which works because the capture inside refusal() has
        // already ended.
        caught_stderr err(scratch / "err");
        EXPECT_EQ(embed_collection({"header", "--name", name, "--export", "0", "--out", "out"}), 1);
        // Neither "list" nor "index" is written by this test, so the name has to be refused before
        // a missing input could be reported.
        EXPECT_EQ(embed_collection({"table", "--name", name, "--export", "0", "--use-asm", "0", "--list", "list",
                                    "--output", "out/t.c", "--index", "index"}),
                  1);
        // Once from the header step and once from the table step, with nothing else said by
        // either.
        EXPECT_EQ(err.text(), expected + expected);
    }
    EXPECT_FALSE(fs::exists(root / "out" / "int.h"));
    // Near misses: another case, an added character, or a longer word that starts with a keyword.
    // The match is exact and by case, so "_bool" passes although "_Bool" does not.
    for (const std::string name : {"Int", "int_", "integer", "_bool", "classes", "co_awaits"}) {
        std::string said;
        int status = 1;
        (void)plan({"--name", name, "--directory", "t", "--out", "out"}, said, status);
        EXPECT_EQ(status, 0) << name << ": " << said;
    }
}

// The keywords of C89 to C23 and of C++23, as the standards list them: each
// is refused, and identifiers that are only contextual (or no word at all)
// are not. C++23 added no keyword to C++20's.
TEST(CollectionKeywords, AreTheKeywordsOfCAndCpp) {
    // Adjacent literals are joined as they stand, so the blank that ends a line keeps its last
    // word apart from the first of the next.
    const char* const c89 =
        "auto break case char const continue default do double else enum extern float for goto "
        "if int long register return short signed sizeof static struct switch typedef union "
        "unsigned void volatile while";
    const char* const c99_to_c23 =
        "inline restrict _Bool _Complex _Imaginary _Alignas _Alignof _Atomic _Generic "
        "_Noreturn _Static_assert _Thread_local alignas alignof bool constexpr false "
        "nullptr static_assert thread_local true typeof typeof_unqual _BitInt _Decimal128 "
        "_Decimal32 _Decimal64";
    const char* const cpp23 =
        "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class "
        "compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype "
        "default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline "
        "int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public "
        "register reinterpret_cast requires return short signed sizeof static static_assert static_cast struct "
        "switch template this thread_local throw true try typedef typeid typename union unsigned using virtual void "
        "volatile wchar_t while xor xor_eq";
    int count = 0;
    for (const char* list : {c89, c99_to_c23, cpp23}) {
        std::istringstream words(list);
        for (std::string word; words >> word; ++count) EXPECT_TRUE(is_keyword(word)) << word;
    }
    // Counts words read, not distinct ones: "auto" is in two lists and counts twice. A lost blank
    // would merge two words and bring the sum below 151.
    EXPECT_EQ(count, 32 + 27 + 92);
    for (const char* word : {"main", "size_t", "NULL", "hexarray", "Int", "final", "override", "import", "module",
                             "_Pragma", "defined", "fortran", "reflexpr", "_bool", "Bool", ""})
        EXPECT_FALSE(is_keyword(word)) << word;
}

struct name_row {
    const char* prefix;
    const char* relative;
    const char* name;  // nullptr where it is refused
};
// Leaves out name, which is nullptr in the refused rows and could not be walked by print_as_name.
void PrintTo(const name_row& r, std::ostream* os) {
    print_as_name(r.prefix, os);
    *os << " + ";
    print_as_name(r.relative, os);
}

class EntryName : public ::testing::TestWithParam<name_row> {};

TEST_P(EntryName, IsARelativePathToAFile) {
    std::string name;
    const bool ok = entry_name(GetParam().prefix, GetParam().relative, name);
    if (GetParam().name == nullptr) {
        // What a refused call leaves in name is only shown on failure, not checked.
        EXPECT_FALSE(ok) << name;
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(name, GetParam().name);
    }
}

// Prefix and path are joined as plain text, so "web" + "a" is "weba" and a folder needs its own
// slash. Empty and "." parts drop out: "web//" + "x//y" becomes "web/x/y". A ".." part is refused
// wherever it stands, but "..a" is an ordinary name. Also refused is a result that names no file,
// such as "x/" or ".".
INSTANTIATE_TEST_SUITE_P(
    Rows, EntryName,
    ::testing::Values(name_row{"", "a", "a"}, name_row{"web/", "a", "web/a"}, name_row{"web//", "x//y", "web/x/y"},
                      name_row{"./", "a", "a"}, name_row{"././", "a", "a"}, name_row{"a/./", "b", "a/b"},
                      name_row{"a/././", "b", "a/b"}, name_row{"..a/", "b", "..a/b"}, name_row{"web", "a", "weba"},
                      name_row{"../", "a", nullptr}, name_row{"a/../", "b", nullptr}, name_row{"x/", "", nullptr},
                      name_row{"", ".", nullptr}, name_row{"./", "", nullptr}, name_row{"", "a/..", nullptr}));

struct glob_row {
    const char* glob;
    const char* name;
    bool matches;
};
void PrintTo(const glob_row& r, std::ostream* os) {
    print_as_name(r.glob, os);
    *os << (r.matches ? " matches " : " misses ");
    print_as_name(r.name, os);
}

class Glob : public ::testing::TestWithParam<glob_row> {};

// A glob without / is matched against the parts that end a name, one with
// / against the whole; * and ? never cross a /, ** does.
TEST_P(Glob, MatchesAsTheScriptsDo) {
    EXPECT_EQ(glob(GetParam().glob).matches(GetParam().name), GetParam().matches)
        << GetParam().glob << " on " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Glob,
    ::testing::Values(glob_row{"*.js", "app.js", true}, glob_row{"*.js", "js/app.js", true},
                      glob_row{"*.js", "app.json", false}, glob_row{"*.JS", "app.js", false},
                      glob_row{"js/*.js", "js/app.js", true}, glob_row{"js/*.js", "js/x/app.js", false},
                      glob_row{"js/*.js", "web/js/app.js", false}, glob_row{"js/**", "js/x/app.js", true},
                      glob_row{"**/x", "x", true}, glob_row{"**/x", "a/b/x", true}, glob_row{"**/x", "ax", false},
                      glob_row{"a/**/x", "a/x", true}, glob_row{"a/**/x", "a/b/c/x", true},
                      glob_row{"d*", "dir/x", false}, glob_row{"d*", "x/dir", true}, glob_row{"?", "a", true},
                      glob_row{"a?c", "abc", true}, glob_row{"a?c", "a/c", false}, glob_row{"a??", "ab", false},
                      glob_row{"[ab].txt", "b.txt", true}, glob_row{"[!ab].txt", "c.txt", true},
                      glob_row{"[!ab].txt", "a.txt", false}, glob_row{"[a-c]x", "bx", true},
                      glob_row{"[a-c]x", "dx", false}, glob_row{"[]", "[]", true}, glob_row{"a.b", "axb", false},
                      glob_row{"(a)+", "(a)+", true}, glob_row{"été/*", "été/ü.txt", true}, glob_row{"*", "a/b", true},
                      glob_row{"", "a", false}));

// An empty DIRECTORY, a missing FILE and two files of one name are refused
// with the script's words.
TEST_F(CollectionNames, TreesThatCannotBeATableAreRefused) {
    fs::create_directories(root / "empty");
    EXPECT_EQ(refusal({"--name", "w", "--directory", "empty", "--not-empty", "--out", "out"}),
              "hexarray: collection w: DIRECTORY '" + (root / "empty").string() +
                  "' holds no file; if a step of the build fills it, name the targets or files that do with DEPENDS\n");
    write_file(root / "a", "x");
    // "a" and "./a" lead to the same path, which is why the message shows it twice: a repeated
    // file is refused, not merged.
    EXPECT_EQ(refusal({"--name", "w", "--out", "out", "--", "a", "./a"}),
              "hexarray: collection w: '" + (root / "a").string() + "' and '" + (root / "a").string() +
                  "' would both be named 'a'\n");
    fs::create_directories(root / "loop");
    // A relative link target is resolved from the link's own folder, so "up" leads to root, which
    // holds loop again. Following it would give loop/up/loop/up and so on.
    fs::create_directory_symlink("..", root / "loop" / "up");
    EXPECT_EQ(refusal({"--name", "w", "--directory", "loop", "--out", "out"}),
              "hexarray: collection w: '" + (root / "loop/up").string() +
                  "' is a symbolic link to a directory it is in, which would never end\n");
}

}  // namespace
