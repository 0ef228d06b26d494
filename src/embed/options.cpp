/*
 * Walks the arguments once, from the left, and sorts them into options and operands by the rules a
 * command passes in. parse_options records each option in in_order, and the lookups search that
 * list afterwards. Names, values and operands are views of the caller's strings, while value_or
 * and values return copies.
 */
#include "options.hpp"

#include <algorithm>

namespace hexarray::embed {
namespace {

bool holds(std::span<const std::string_view> names, std::string_view name) noexcept {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool parsed_options::has(std::string_view name) const noexcept {
    return std::any_of(in_order.begin(), in_order.end(), [&](const given_option& g) { return g.name == name; });
}

const std::string_view* parsed_options::value(std::string_view name) const noexcept {
    // From the back, so the last one given wins. The pointer leads into in_order and is good only
    // while that vector lives unchanged.
    for (auto g = in_order.rbegin(); g != in_order.rend(); ++g)
        if (g->name == name) return &g->value;
    return nullptr;
}

std::string parsed_options::value_or(std::string_view name, std::string_view otherwise) const {
    const std::string_view* v = value(name);
    return std::string(v != nullptr ? *v : otherwise);
}

std::vector<std::string> parsed_options::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const given_option& g : in_order)
        if (g.name == name) out.emplace_back(g.value);
    return out;
}

parsed_options parse_options(std::span<const std::string> args, const option_rules& rules) {
    parsed_options p;
    std::size_t i = 0;
    if (rules.where == operands::all) {
        if (!args.empty() && args.front() == "--") i = 1;
        p.operands = args.subspan(i);
        return p;
    }
    // Keeps the options read so far, but leaves operands empty.
    const auto stop = [&](option_problem problem, std::string_view at) {
        p.problem = problem;
        p.at = at;
        return p;
    };
    while (i < args.size()) {
        const std::string_view name = args[i];
        if (rules.where == operands::after_options) {
            if (name == "--") {
                ++i;
                break;
            }
            if (!name.starts_with("--")) break;
        }
        // Flags come before the test for a value, so that one may be the last argument.
        if (holds(rules.flags, name)) {
            p.in_order.push_back({name, {}});
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) return stop(option_problem::missing_value, name);
        const bool single = holds(rules.single, name);
        if (!single && !holds(rules.repeated, name)) return stop(option_problem::unknown, name);
        // Asked before the option is recorded, or it would find itself.
        if (single && rules.once && p.has(name)) return stop(option_problem::repeated, name);
        // For --symbol -- a.txt the value is -- and a.txt is the operand.
        p.in_order.push_back({name, args[i + 1]});
        i += 2;
    }
    p.operands = args.subspan(i);
    return p;
}

}  // namespace hexarray::embed
