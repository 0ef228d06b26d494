/*
 * Checks and derives names, and matches names against globs. The names command reads its options
 * through parse_options, then takes a collection's name or a list of paths; each path passes
 * refused_in, gets a symbol from symbol_of_path unless one was given, and that symbol must pass
 * is_c_identifier and is_keyword. entry_name, is_hidden and glob stand apart from that command. A
 * glob is cut into tokens once, in its constructor, and matching then only reads them.
 */
#include "names.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "files.hpp"
#include "options.hpp"

namespace hexarray::embed {
namespace {

using namespace std::string_view_literals;

// The C and C++ keywords no symbol may be, sorted for a binary search: the
// one list, which `names`, `unit` and `collection` check against and CMake
// asks through `names`.
constexpr std::string_view keywords[] = {
    "_Alignas"sv,
    "_Alignof"sv,
    "_Atomic"sv,
    "_BitInt"sv,
    "_Bool"sv,
    "_Complex"sv,
    "_Decimal128"sv,
    "_Decimal32"sv,
    "_Decimal64"sv,
    "_Generic"sv,
    "_Imaginary"sv,
    "_Noreturn"sv,
    "_Static_assert"sv,
    "_Thread_local"sv,
    "alignas"sv,
    "alignof"sv,
    "and"sv,
    "and_eq"sv,
    "asm"sv,
    "auto"sv,
    "bitand"sv,
    "bitor"sv,
    "bool"sv,
    "break"sv,
    "case"sv,
    "catch"sv,
    "char"sv,
    "char16_t"sv,
    "char32_t"sv,
    "char8_t"sv,
    "class"sv,
    "co_await"sv,
    "co_return"sv,
    "co_yield"sv,
    "compl"sv,
    "concept"sv,
    "const"sv,
    "const_cast"sv,
    "consteval"sv,
    "constexpr"sv,
    "constinit"sv,
    "continue"sv,
    "decltype"sv,
    "default"sv,
    "delete"sv,
    "do"sv,
    "double"sv,
    "dynamic_cast"sv,
    "else"sv,
    "enum"sv,
    "explicit"sv,
    "export"sv,
    "extern"sv,
    "false"sv,
    "float"sv,
    "for"sv,
    "friend"sv,
    "goto"sv,
    "if"sv,
    "inline"sv,
    "int"sv,
    "long"sv,
    "mutable"sv,
    "namespace"sv,
    "new"sv,
    "noexcept"sv,
    "not"sv,
    "not_eq"sv,
    "nullptr"sv,
    "operator"sv,
    "or"sv,
    "or_eq"sv,
    "private"sv,
    "protected"sv,
    "public"sv,
    "register"sv,
    "reinterpret_cast"sv,
    "requires"sv,
    "restrict"sv,
    "return"sv,
    "short"sv,
    "signed"sv,
    "sizeof"sv,
    "static"sv,
    "static_assert"sv,
    "static_cast"sv,
    "struct"sv,
    "switch"sv,
    "template"sv,
    "this"sv,
    "thread_local"sv,
    "throw"sv,
    "true"sv,
    "try"sv,
    "typedef"sv,
    "typeid"sv,
    "typename"sv,
    "typeof"sv,
    "typeof_unqual"sv,
    "union"sv,
    "unsigned"sv,
    "using"sv,
    "virtual"sv,
    "void"sv,
    "volatile"sv,
    "wchar_t"sv,
    "while"sv,
    "xor"sv,
    "xor_eq"sv,
};
// The binary search needs byte order, where _ comes before the small letters and digits before
// both: char16_t precedes char8_t, and const_cast precedes consteval. A keyword added out of place
// stops the build here.
static_assert(std::is_sorted(std::begin(keywords), std::end(keywords)));

// Plain ranges rather than isalpha(), so the locale has no say and a byte from 0x80 on is no
// letter even where char is signed.
bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

bool is_control(unsigned char byte) noexcept { return (byte >= 0x01 && byte <= 0x1f) || byte == 0x7f || byte == 0; }

// Replaces every `from` in `text` by `to`, again until none is left, as a
// loop of awk's sub() does.
void replace_all_again(std::string& text, std::string_view from, std::string_view to) {
    // Made anew each time, not replaced in place: g++ 12 warns of an
    // overlap there that is not there.
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) {
        // The search starts over from the front after each replacement, since one can complete
        // another match: a/././b becomes a/./b, then a/b. The loop ends only if `to` does not
        // itself contain `from`.
        std::string made(text, 0, at);
        made.append(to).append(text, at + from.size());
        text = std::move(made);
    }
}

}  // namespace

bool is_c_identifier(std::string_view name) noexcept {
    if (name.empty() || !is_letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return is_letter(c) || is_digit(c); });
}

bool is_keyword(std::string_view name) noexcept {
    return std::binary_search(std::begin(keywords), std::end(keywords), name);
}

std::string refused_in(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const auto byte = static_cast<unsigned char>(c);
        if (is_control(byte)) {
            // The longest text here, such as "a control character (0x0a)", is 26 characters and a
            // NUL, so 40 bytes hold it.
            char shown[40];
            (void)std::snprintf(shown, sizeof shown, "a control character (0x%02x)", static_cast<unsigned>(byte));
            return shown;
        }
        if (c == '[' || c == ']' || c == '\\' || c == ';' || c == '|' || c == ':' || c == '?')
            return std::string("a '") + c + "'";
        // A $ alone passes, also as the last byte, where the bound keeps path[i + 1] from being
        // read past the end.
        if (c == '$' && i + 1 < path.size() && path[i + 1] == '(') return "a '$('";
    }
    return "";
}

std::string symbol_of_path(std::string_view path) {
    // Without a / rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name. A path
    // that ends in / leaves an empty name and so an empty symbol.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    std::string symbol;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // In UTF-8 é.txt starts with the bytes c3 a9: c3 becomes _, a9 is dropped, the dot becomes
        // _, and the symbol is __txt.
        if (byte >= 0x80 && byte <= 0xbf) continue;
        symbol += is_letter(c) || is_digit(c) ? c : '_';
    }
    if (!symbol.empty() && is_digit(symbol[0])) symbol.insert(0, 1, '_');
    return symbol;
}

namespace {

constexpr std::string_view names_usage =
    "usage: hexarray-embed names [--symbol SYMBOL] [--] PATH...\n"
    "       hexarray-embed names --collection NAME\n";

int names_usage_error() {
    (void)write_all(STDERR_FILENO, names_usage);
    return 2;
}

}  // namespace

int embed_names(std::span<const std::string> args) {
    constexpr std::string_view single[] = {"--symbol", "--collection"};
    // With `once` set, a second --symbol or --collection is a usage error instead of replacing the
    // first.
    const parsed_options options = parse_options(args, {.single = single, .once = true});
    if (!options.ok()) return names_usage_error();
    // Asked apart from the values, so that --symbol with an empty value still counts as given and
    // is refused below as no identifier, not replaced by a symbol made from the path.
    const bool symbol_given = options.has("--symbol"), collection_given = options.has("--collection");
    const std::string symbol = options.value_or("--symbol", ""), collection = options.value_or("--collection", "");
    const std::span<const std::string> paths = options.operands;
    if (collection_given) {
        if (symbol_given || !paths.empty()) return names_usage_error();
        if (!is_c_identifier(collection))
            return say("'" + collection + "' is no C identifier; a collection's name starts its symbols");
        if (is_keyword(collection)) return say("'" + collection + "' is a C or C++ keyword");
        return 0;
    }
    if (paths.empty() || (symbol_given && paths.size() != 1)) return names_usage_error();
    // Gathered and written only after the last path has passed, so a refusal midway leaves no
    // partial list on standard output.
    std::string out;
    // Each message in CMake's words, "'SYMBOL' (for 'PATH') ...".
    const auto refuse = [](std::string_view what, std::string_view path, std::string_view why) {
        std::string message = "'";
        message.append(what).append("'");
        if (!path.empty()) message.append(" (for '").append(path).append("')");
        return say(message.append(why));
    };
    for (const std::string& path : paths) {
        // Looked at even where --symbol names the symbol, since the path itself still goes into
        // the build's rules.
        if (const std::string c = refused_in(path); !c.empty())
            return refuse(path, "",
                          std::string(" holds ").append(c).append(
                              ", which CMake, Make or Ninja would take for syntax; rename it"));
        const std::string made = symbol_given ? symbol : symbol_of_path(path);
        if (!is_c_identifier(made)) return refuse(made, path, " is no C identifier; give one with SYMBOL <name>");
        if (is_keyword(made)) return refuse(made, path, " is a C or C++ keyword; give another name with SYMBOL <name>");
        out.append(made).append("\n");
    }
    return write_all(STDOUT_FILENO, out) == 0 ? 0 : say("names: cannot write to standard output");
}

bool entry_name(std::string_view prefix, std::string_view relative, std::string& name) {
    // Joined as they are, with no / put between: the prefix web/ and a.js give web/a.js, while web
    // gives weba.js. `name` is overwritten even where the result is false.
    name.assign(prefix).append(relative);
    // Runs of / as one.
    std::string squeezed;
    // Must come before the ./ parts are taken out: a/.//b is then a/./b and ends as a/b, and .//a
    // ends as a, not /a.
    for (const char c : name)
        if (c != '/' || squeezed.empty() || squeezed.back() != '/') squeezed += c;
    name = std::move(squeezed);
    while (name.starts_with("./")) name.erase(0, 2);
    replace_all_again(name, "/./", "/");
    if (name.empty() || name == "." || name.back() == '/') return false;
    // A .. part anywhere.
    for (std::size_t start = 0;;) {
        // For the last part find gives npos, which min turns into the name's length, so that part
        // is compared like the others. Only a part that is exactly .. is refused; ..a passes.
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0) return false;
        if (end == name.size()) return true;
        start = end + 1;
    }
}

// Reads the text as it stands, so a leading ./ or a .. part counts as hidden too.
bool is_hidden(std::string_view relative) noexcept {
    if (relative.starts_with('.')) return true;
    return relative.find("/.") != std::string_view::npos;
}

glob::glob(std::string_view text) : whole_(text.find('/') != std::string_view::npos) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '*') {
            if (i + 1 < text.size() && text[i + 1] == '*') {
                ++i;
                if (i + 1 < text.size() && text[i + 1] == '/') {
                    ++i;
                    tokens_.push_back(token{kind::folders, 0, false, {}});
                } else {
                    tokens_.push_back(token{kind::any, 0, false, {}});
                }
            } else {
                tokens_.push_back(token{kind::star, 0, false, {}});
            }
        } else if (c == '?') {
            tokens_.push_back(token{kind::one, 0, false, {}});
        } else if (const std::size_t closing = text.find(']', i + 1);
                   c == '[' && closing != std::string_view::npos && closing > i + 1) {
            // A set holds at least one byte: "[]" is two literal brackets.
            token t{kind::set, 0, false, {}};
            // The set ends at the first ] after its [, so ] cannot be a member, even after a
            // backslash. For [a-z] at 0, closing is 4 and the members are the 3 bytes a-z.
            std::string_view members = text.substr(i + 1, closing - i - 1);
            if (members.starts_with('!') || members.starts_with('^')) {
                t.negated = true;
                members.remove_prefix(1);
            }
            t.members = members;
            tokens_.push_back(std::move(t));
            // The loop's own ++i then steps past the ].
            i = closing;
        } else {
            tokens_.push_back(token{kind::literal, c, false, {}});
        }
    }
}

// Compares unsigned bytes, so ranges above 0x7f keep their order. In "a-cx" the range a to c is
// tried first, then x alone; a - at the end is a plain member, and a range whose ends are reversed
// holds nothing.
bool glob::in_set(const token& t, unsigned char byte) noexcept {
    bool found = false;
    const std::string& m = t.members;
    for (std::size_t i = 0; i < m.size() && !found; ++i) {
        // A backslash takes the byte after it as it is, as in awk's sets.
        if (m[i] == '\\' && i + 1 < m.size()) ++i;
        const auto low = static_cast<unsigned char>(m[i]);
        if (i + 2 < m.size() && m[i + 1] == '-') {
            const auto high = static_cast<unsigned char>(m[i + 2]);
            found = byte >= low && byte <= high;
            i += 2;
        } else {
            found = byte == low;
        }
    }
    // A negated set left with no members, as from [!], takes any byte.
    return found != t.negated;
}

// Follows every possible end at once instead of backtracking, so the work is bounded by the tokens
// times the square of the name's length. For a* on ab, a moves position 0 to 1, and the star then
// gives 1 and 2; 2 is the end, so it matches. `from` must not exceed the name's length.
bool glob::matches_at(std::string_view name, std::size_t from) const {
    // reach[p]: the tokens so far can end at byte p of the name.
    const std::size_t n = name.size();
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[from] = 1;
    for (const token& t : tokens_) {
        // After the swap below, `next` still holds the positions of an earlier token, which would
        // pass as matches of this one.
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t p = from; p <= n; ++p) {
            if (!reach[p]) continue;
            switch (t.what) {
                case kind::literal:
                    if (p < n && name[p] == t.byte) next[p + 1] = 1;
                    break;
                case kind::one:
                    if (p < n && name[p] != '/') next[p + 1] = 1;
                    break;
                case kind::set:
                    // Unlike ? and *, a set has no bar on /, so [!a] can take one.
                    if (p < n && in_set(t, static_cast<unsigned char>(name[p]))) next[p + 1] = 1;
                    break;
                case kind::star:
                    // Marks p itself for the empty run, then goes on up to a / or the end; the /
                    // is left for the next token.
                    for (std::size_t q = p;; ++q) {
                        next[q] = 1;
                        if (q == n || name[q] == '/') break;
                    }
                    break;
                case kind::any:
                    for (std::size_t q = p; q <= n; ++q) next[q] = 1;
                    break;
                case kind::folders:
                    next[p] = 1;
                    for (std::size_t q = p; q < n; ++q)
                        if (name[q] == '/') next[q + 1] = 1;
                    break;
            }
        }
        reach.swap(next);
    }
    // The tokens must use up the name: js does not match js/app.js.
    return reach[n] != 0;
}

// For *.js and js/app.js the try at 0 fails, as the star stops at the /, and the one at 3 matches.
bool glob::matches(std::string_view name) const {
    if (matches_at(name, 0)) return true;
    if (whole_) return false;
    for (std::size_t p = 0; p < name.size(); ++p)
        if (name[p] == '/' && matches_at(name, p + 1)) return true;
    return false;
}

}  // namespace hexarray::embed
