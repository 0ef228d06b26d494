// The named options of hexarray-embed's commands, read in one place: which
// names take a value, which may come again, which stand alone, where the
// operands start, and the first thing wrong, left to each command to say in
// its own words.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexarray::embed {

// Where a command's operands are.
enum class operands {
    // None: every argument is a name or its value, and -- is a name no
    // command knows (asset, inc, collection header, unit and table).
    none,
    // After -- (which is dropped) or from the first argument that does not
    // start with --, whatever follows it (unit, names, collection plan/all).
    after_options,
    // Every argument, one leading -- dropped; no options at all, so that a
    // compiler's word that starts with -- is a word (distributed).
    all,
};

// What a command takes. A name is written as given, "--out".
struct option_rules {
    std::span<const std::string_view> single{};    // NAME VALUE, one value kept
    std::span<const std::string_view> repeated{};  // NAME VALUE, every value kept in order
    std::span<const std::string_view> flags{};     // NAME alone
    // A single option given again is refused; otherwise its last value counts.
    bool once = false;
    operands where = operands::after_options;
};

enum class option_problem {
    none,
    // A name (known or not) is the last argument. This is looked at before
    // whether the name is known, as unit and collection have always said it.
    missing_value,
    // A name none of the rules holds; with operands::none, any argument where
    // a name was due.
    unknown,
    // A single option given again under `once`.
    repeated,
};

// One name as given, with its value (empty for a flag). Both view the
// arguments parsed, which must outlive them.
struct given_option {
    std::string_view name, value;
};

struct parsed_options {
    // Every option up to the first problem, in the order given, for a
    // command whose options act as they are read.
    std::vector<given_option> in_order;
    std::span<const std::string> operands;
    option_problem problem = option_problem::none;
    // The argument the problem is about.
    std::string_view at;

    [[nodiscard]] bool ok() const noexcept { return problem == option_problem::none; }
    [[nodiscard]] bool has(std::string_view name) const noexcept;
    // The last value given for `name`, or nullptr where it was not given.
    [[nodiscard]] const std::string_view* value(std::string_view name) const noexcept;
    [[nodiscard]] std::string value_or(std::string_view name, std::string_view otherwise) const;
    [[nodiscard]] std::vector<std::string> values(std::string_view name) const;
};

// Reads `args` (those after the command's name) by `rules`, stopping at the
// first problem. A value is the argument after its name whatever it holds,
// even one that starts with -- or is --.
[[nodiscard]] parsed_options parse_options(std::span<const std::string> args, const option_rules& rules);

}  // namespace hexarray::embed
