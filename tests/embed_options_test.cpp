// hexarray-embed's one reader of named options, over a table of command
// lines and the parse each should give, then each command's own answer to
// the lines where the commands differ. The reader's rules:
//   - a value is the argument after its name, whatever it holds (--x, --);
//   - with operands after the options, -- ends them and is dropped, and the
//     first argument not starting with -- starts the operands, all of the
//     rest then operands however they look;
//   - with no operands, every argument is a name or a value, -- a name too;
//   - a flag takes no value;
//   - a name with nothing after it wants a value, before it is asked
//     whether it is known;
//   - a single option given again is refused under `once`, its last value
//     counts otherwise; a repeated one keeps each value in order;
//   - with every argument an operand, only a leading -- is dropped.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "embed/options.hpp"
#include "embed_test_support.hpp"

namespace {

using hexarray::embed::operands;
using hexarray::embed::option_problem;
using hexarray::embed::option_rules;
using hexarray::embed::parse_options;

constexpr std::string_view single[] = {"--out", "--section"};
constexpr std::string_view repeated[] = {"--compiler"};
constexpr std::string_view flags[] = {"--hidden"};

// As unit and collection plan read theirs.
constexpr option_rules loose{.single = single, .repeated = repeated, .flags = flags};
// As asset, inc and collection header, unit and table read theirs.
constexpr option_rules pairs{.single = single, .repeated = repeated, .once = true, .where = operands::none};
// As names reads its.
constexpr option_rules once_then_operands{.single = single, .once = true};
// As distributed reads its words.
constexpr option_rules words{.where = operands::all};

struct parse_case {
    const char* name;
    const option_rules* rules;
    std::vector<std::string> args;
    std::vector<std::string> given;  // NAME=VALUE in order, a flag as NAME=
    std::vector<std::string> operands;
    option_problem problem;
    std::string at;
};

void PrintTo(const parse_case& c, std::ostream* os) { *os << c.name; }

class OptionRows : public ::testing::TestWithParam<parse_case> {};

TEST_P(OptionRows, ParseAsTheRulesSay) {
    const parse_case& c = GetParam();
    const auto p = parse_options(c.args, *c.rules);
    std::vector<std::string> given;
    for (const auto& g : p.in_order) given.push_back(std::string(g.name) + "=" + std::string(g.value));
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(std::vector<std::string>(p.operands.begin(), p.operands.end()), c.operands);
    EXPECT_EQ(p.problem, c.problem);
    EXPECT_EQ(p.at, c.at);
    EXPECT_EQ(p.ok(), c.problem == option_problem::none);
}

constexpr option_problem fine = option_problem::none;
constexpr option_problem missing = option_problem::missing_value;
constexpr option_problem unknown = option_problem::unknown;
constexpr option_problem again = option_problem::repeated;

const parse_case parse_cases[] = {
    {"nothing", &loose, {}, {}, {}, fine, ""},
    {"operands_alone", &loose, {"a", "--out"}, {}, {"a", "--out"}, fine, ""},
    {"values_then_operands",
     &loose,
     {"--out", "d", "--compiler", "cc", "--compiler", "-O2", "s", "a.h", "-"},
     {"--out=d", "--compiler=cc", "--compiler=-O2"},
     {"s", "a.h", "-"},
     fine,
     ""},
    {"dash_dash_ends_and_goes",
     &loose,
     {"--out", "d", "--", "--section", "x"},
     {"--out=d"},
     {"--section", "x"},
     fine,
     ""},
    {"dash_dash_after_operand_stays", &loose, {"--out", "d", "a", "--", "b"}, {"--out=d"}, {"a", "--", "b"}, fine, ""},
    {"value_starting_with_dashes", &loose, {"--out", "--section", "x"}, {"--out=--section"}, {"x"}, fine, ""},
    {"value_dash_dash", &loose, {"--section", "--", "--out", "d"}, {"--section=--", "--out=d"}, {}, fine, ""},
    {"empty_value", &loose, {"--section", "", "x"}, {"--section="}, {"x"}, fine, ""},
    {"flag_takes_no_value",
     &loose,
     {"--hidden", "--out", "d", "--hidden"},
     {"--hidden=", "--out=d", "--hidden="},
     {},
     fine,
     ""},
    {"last_value_given_again", &loose, {"--out", "a", "--out", "b"}, {"--out=a", "--out=b"}, {}, fine, ""},
    {"known_name_last", &loose, {"--out", "d", "--section"}, {"--out=d"}, {}, missing, "--section"},
    {"unknown_name_last_wants_a_value", &loose, {"--out", "d", "--bogus"}, {"--out=d"}, {}, missing, "--bogus"},
    {"unknown_name", &loose, {"--out", "d", "--bogus", "x", "--section"}, {"--out=d"}, {}, unknown, "--bogus"},
    {"single_dash_is_an_operand", &loose, {"-o", "d"}, {}, {"-o", "d"}, fine, ""},
    {"pairs", &pairs, {"--out", "d", "--section", "--out"}, {"--out=d", "--section=--out"}, {}, fine, ""},
    {"pairs_take_no_dash_dash", &pairs, {"--out", "d", "--", "x"}, {"--out=d"}, {}, unknown, "--"},
    {"pairs_dash_dash_last", &pairs, {"--out", "d", "--"}, {"--out=d"}, {}, missing, "--"},
    {"pairs_take_no_operand", &pairs, {"x", "--out", "d"}, {}, {}, unknown, "x"},
    {"pairs_odd", &pairs, {"--out", "d", "--section"}, {"--out=d"}, {}, missing, "--section"},
    {"pairs_once",
     &pairs,
     {"--out", "a", "--section", "s", "--out", "b"},
     {"--out=a", "--section=s"},
     {},
     again,
     "--out"},
    {"pairs_repeat_the_repeated",
     &pairs,
     {"--compiler", "a", "--compiler", "b"},
     {"--compiler=a", "--compiler=b"},
     {},
     fine,
     ""},
    {"once_then_operands", &once_then_operands, {"--section", "s", "--", "p"}, {"--section=s"}, {"p"}, fine, ""},
    {"once_refuses_again",
     &once_then_operands,
     {"--section", "s", "--section", "s"},
     {"--section=s"},
     {},
     again,
     "--section"},
    {"once_has_no_flags", &once_then_operands, {"--hidden", "p"}, {}, {}, unknown, "--hidden"},
    {"words", &words, {"ccache", "--", "gcc"}, {}, {"ccache", "--", "gcc"}, fine, ""},
    {"words_lead_dash_dash", &words, {"--", "--", "x"}, {}, {"--", "x"}, fine, ""},
    {"words_starting_with_dashes", &words, {"--out", "d"}, {}, {"--out", "d"}, fine, ""},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionRows, ::testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a command reads back: the last of a single, every repeated value in
// order, a flag only as given.
TEST(Options, ReadBackByName) {
    const std::vector<std::string> args{"--compiler", "a", "--out", "x", "--hidden", "--out", "y", "--compiler", "b"};
    const auto p = parse_options(args, loose);
    ASSERT_TRUE(p.ok());
    ASSERT_NE(p.value("--out"), nullptr);
    EXPECT_EQ(*p.value("--out"), "y");
    EXPECT_EQ(p.value_or("--out", "z"), "y");
    EXPECT_EQ(p.value("--section"), nullptr);
    EXPECT_EQ(p.value_or("--section", "z"), "z");
    EXPECT_EQ(p.values("--compiler"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(p.values("--section").empty());
    EXPECT_TRUE(p.has("--hidden"));
    EXPECT_FALSE(p.has("--section"));
}

// Where the commands differ, each keeps what it has always done:
//   - unit, names and collection plan end their options at -- or at the
//     first other argument, and take every argument after that as a file,
//     whatever it looks like; asset, inc and collection header take no --;
//     distributed reads no options at all, a word that starts with -- is a
//     word;
//   - given again, an option of unit or collection plan has its last value,
//     one of names, asset or collection header is refused with the usage;
//   - a name last on the line wants a value, said by unit (with its usage,
//     status 2) and collection plan (status 1) even for a name they do not
//     know, and answered by names and asset with the usage;
//   - a value is taken whatever it is, so a forgotten one takes the next
//     name and the command trips on what follows.
using hexarray::testing::in_scratch_folder;
using hexarray::testing::ran;
using hexarray::testing::run_program;
using hexarray::testing::write_file;

struct command_case {
    const char* name;
    std::vector<std::string> args;  // after hexarray-embed
    int status;
    std::string first_error_line;  // of standard error, without its newline
    std::string out;
};

void PrintTo(const command_case& c, std::ostream* os) { *os << c.name; }

class OptionsOfEachCommand : public in_scratch_folder, public ::testing::WithParamInterface<command_case> {};

TEST_P(OptionsOfEachCommand, AnswerAsTheyDid) {
    const command_case& c = GetParam();
    write_file("in", "ab");
    std::vector<std::string> words{HEXARRAY_EMBED_BINARY};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const ran r = run_program(words, scratch);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_error_line);
    EXPECT_EQ(r.out, c.out);
}

const std::string names_usage = "usage: hexarray-embed names [--symbol SYMBOL] [--] PATH...";
const std::string main_usage = "usage: hexarray-embed asset --input FILE --output HEADER [--object OBJECT]...";
const std::string header_usage =
    "hexarray: usage: hexarray-embed collection header --name NAME --export 0|1 --out DIR [--types DIR]";
const std::string no_identifier = "is no C identifier; give one with SYMBOL <name>";

const command_case command_cases[] = {
    {"names_dash_dash_then_dashed_path", {"names", "--", "--x.c"}, 0, "", "__x_c\n"},
    {"names_options_end_at_a_path", {"names", "a.c", "--symbol", "s"}, 0, "", "a_c\n__symbol\ns\n"},
    {"names_symbol_again", {"names", "--symbol", "a", "--symbol", "b", "x.c"}, 2, names_usage, ""},
    {"names_collection_again", {"names", "--collection", "c", "--collection", "c"}, 2, names_usage, ""},
    {"names_value_missing", {"names", "--symbol"}, 2, names_usage, ""},
    {"names_unknown", {"names", "--bogus", "x", "a.c"}, 2, names_usage, ""},
    {"names_value_dash_dash", {"names", "--symbol", "--", "a.c"}, 1, "hexarray: '--' (for 'a.c') " + no_identifier, ""},
    {"names_empty_symbol_given", {"names", "--symbol", "", "a.c"}, 1, "hexarray: '' (for 'a.c') " + no_identifier, ""},
    {"distributed_dashed_word", {"distributed", "--opt/distcc"}, 0, "", "distcc\n"},
    {"distributed_one_dash_dash_dropped", {"distributed", "--", "--", "a/icecc"}, 0, "", "icecc\n"},
    {"distributed_nothing", {"distributed", "--"}, 0, "", ""},
    {"unit_unknown_last_wants_a_value",
     {"unit", "--out", "o", "--bogus"},
     2,
     "hexarray: unit: --bogus wants a value",
     ""},
    {"unit_unknown", {"unit", "--bogus", "x", "--out", "o"}, 2, "hexarray: unit: '--bogus' is no option", ""},
    {"unit_options_end_at_a_file",
     {"unit", "--out", "o", "s", "in", "-", "--out", "p"},
     2,
     "hexarray: unit: the files are given as SYMBOL ASSET INC, three words each",
     ""},
    {"unit_dash_dash_then_dashed_symbol",
     {"unit", "--out", "o", "--", "--s", "in", "-"},
     1,
     "hexarray: unit: '--s' (for 'in') is no C identifier; give another symbol",
     ""},
    {"unit_value_takes_the_next_name",
     {"unit", "--section", "--out", "o", "s", "in", "-"},
     2,
     "hexarray: unit: no --out directory",
     ""},
    {"unit_single_dash_is_a_file", {"unit", "-o", "o", "s", "in", "-"}, 2, "hexarray: unit: no --out directory", ""},
    {"asset_no_dash_dash", {"asset", "--input", "in", "--output", "a.h", "--"}, 2, main_usage, ""},
    {"asset_again", {"asset", "--input", "in", "--input", "in", "--output", "a.h"}, 2, main_usage, ""},
    {"asset_value_takes_the_next_name",
     {"asset", "--input", "--output", "--output", "a.h"},
     1,
     "hexarray: cannot embed '--output': it cannot be opened (missing, unreadable, or a directory)",
     ""},
    {"plan_unknown_last_wants_a_value",
     {"collection", "plan", "--name", "c", "--out", "o", "--bogus"},
     1,
     "hexarray: collection: --bogus wants a value",
     ""},
    {"plan_unknown",
     {"collection", "plan", "--name", "c", "--out", "o", "--bogus", "x"},
     1,
     "hexarray: collection: '--bogus' is no option",
     ""},
    {"plan_reads_a_list_before_a_later_problem",
     {"collection", "plan", "--name", "c", "--out", "o", "--files-from", "nowhere", "--bogus", "x"},
     1,
     "hexarray: cannot read nowhere",
     ""},
    {"plan_last_name_counts",
     {"collection", "plan", "--name", "c", "--out", "o", "--name", "1c", "in"},
     1,
     "hexarray: collection '1c': the name is no C identifier; a collection's name starts its symbols",
     ""},
    {"header_again",
     {"collection", "header", "--name", "c", "--export", "0", "--out", "o", "--name", "d"},
     2,
     header_usage,
     ""},
    {"header_no_dash_dash",
     {"collection", "header", "--name", "c", "--export", "0", "--out", "o", "--"},
     2,
     header_usage,
     ""},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionsOfEachCommand, ::testing::ValuesIn(command_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
