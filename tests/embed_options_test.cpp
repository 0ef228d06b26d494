// hexarray-embed's one reader of named options, over a table of command
// lines and the parse each should give, by these rules:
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

}  // namespace
