// The rules for what a collection may be called and what its files may be
// named: one list of C and C++ keywords, one rule for a valid name, the
// characters no path may hold, the globs of --include and --exclude, and
// how an entry's name is made from a file's path.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexarray::embed {

// Whether `name` is a C identifier: a letter or _, then letters, digits, _.
[[nodiscard]] bool is_c_identifier(std::string_view name) noexcept;

// Whether `name` is a keyword of C (up to C23) or C++ (up to C++20), which
// no symbol of a unit may be even where it is an identifier.
[[nodiscard]] bool is_keyword(std::string_view name) noexcept;

// What of `path` a build system could not carry: a control character, the
// backslash (a separator to CMake), what splits or groups a CMake list, what
// Make reads in a rule, the ? that CMake leaves to the shell, and $( (a
// variable of Make's). As the message shows it ("a ';'", "a control
// character (0x0a)", "a '$('"), or empty where the path is fine.
[[nodiscard]] std::string refused_in(std::string_view path);

// The symbol of an embedded file from its path: the last part of it, the
// UTF-8 continuation bytes (0x80 to 0xbf) dropped first, so that a
// character and not a byte becomes one _ as Meson's underscorify() sees
// characters, each byte outside [A-Za-z0-9_] then made _, and a _ ahead of
// a leading digit. Not yet checked: "" or a keyword may come of it.
[[nodiscard]] std::string symbol_of_path(std::string_view path);

// hexarray-embed names [--symbol SYMBOL] [--] PATH... prints the symbol of
// each PATH, one a line (SYMBOL with exactly one PATH), after refusing a
// path with a character no build step can take, a symbol that is no C
// identifier and a keyword; hexarray-embed names --collection NAME checks
// a collection's name. `args` after "names"; the exit status, with the
// reason on standard error, as CMake's hexarray_embed_data() and
// hexarray_embed_collection() pass it on.
[[nodiscard]] int embed_names(std::span<const std::string> args);

// The name an entry gets from PREFIX and a file's path below its base, with
// runs of / as one and the ./ parts gone; false where that is no relative
// path to a file (empty, ".", a .. part, a final /).
[[nodiscard]] bool entry_name(std::string_view prefix, std::string_view relative, std::string& name);

// Whether a part of the name starts with a dot.
[[nodiscard]] bool is_hidden(std::string_view relative) noexcept;

// A glob of --include or --exclude: * is any run of bytes but /, ** any run
// at all (and **/ none or any run of folders), ? one byte but /, [...] one
// byte of a set ([!...] one not of it, a-z a range). A glob without / is
// matched against every part that ends the name (*.js takes js/app.js),
// one with / against the whole name.
class glob {
public:
    explicit glob(std::string_view text);
    [[nodiscard]] bool matches(std::string_view name) const;

private:
    enum class kind { literal, star, any, folders, one, set };
    struct token {
        kind what;
        char byte = 0;
        bool negated = false;
        std::string members;  // of a set, ranges as "a-z" kept as they are
    };
    [[nodiscard]] bool matches_at(std::string_view name, std::size_t from) const;
    [[nodiscard]] static bool in_set(const token& t, unsigned char byte) noexcept;

    std::vector<token> tokens_;
    bool whole_ = false;
};

}  // namespace hexarray::embed
