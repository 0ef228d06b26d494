/*
 * Turns triples of symbol, asset and include name into a C or C++ header and source each, by
 * replacing names in the built-in templates. embed_unit() checks the options, gathers triples from
 * the command line and then from the --from file, and checks them all before it makes the
 * directory or writes a unit. filled() makes the headers and, through unit_source(), the sources,
 * which go to files of their own or, joined, to standard output. A command line that cannot be
 * taken ends in refuse() with 2.
 */
#include "unit.hpp"

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "distributed.hpp"
#include "files.hpp"
#include "names.hpp"
#include "options.hpp"
#include "templates.hpp"

namespace hexarray::embed {
namespace {

// The lines of a text, a last line without its newline given one, as awk
// reads them.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The lines are views into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        // For "a\nb" the first pass removes 2 characters and leaves "b"; there end is 1, and the
        // min removes 1, not 2, as removing more than the view holds is undefined. A final newline
        // adds no empty line, and an empty text has no lines.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

constexpr std::string_view usage =
    "usage: hexarray-embed unit [OPTION...] --out DIR [SYMBOL ASSET INC]...\n"
    "  --use-asm 0|1, --use-embed 0|1, --export 0|1, --align N, --section NAME,\n"
    "  --extension c|cpp, --into -, --from FILE, --compiler WORD (again for each word)\n";

// A command line the step cannot take: what is wrong, then the usage; 2.
int refuse(std::string_view message) {
    (void)say("unit: " + std::string(message));
    (void)write_all(STDERR_FILENO, usage);
    return 2;
}

bool is_power_of_two_alignment(const std::string& align) {
    // Nine digits at most keep stoul from overflowing and throwing. Refusing a leading 0 also
    // rules out zero, which the bit test below would let through.
    if (align.empty() || align[0] == '0' || align.size() > 9 ||
        align.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long n = std::stoul(align);
    // A power of two has one bit set, so clearing its lowest leaves nothing: 64 & 63 is 0, but 48
    // & 47 is 32. The limit is 2 to the 28th.
    return n <= 268435456UL && (n & (n - 1)) == 0;
}

struct triple {
    std::string symbol, asset, inc;
};

}  // namespace

void replace_every(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    // The search goes on behind each match in the old text while the result grows in another
    // string, so what is put in is not searched again: "a" to "aa" in "aba" gives "aabaa". An
    // empty `from` would never move on, so callers must give one with characters.
    for (std::size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size())
        out.append(text, at, found - at).append(to);
    out.append(text, at);
    text = std::move(out);
}

std::string without_comments(std::string_view text) {
    std::string out;
    bool comment = false;
    for (const std::string_view line : lines_of(text)) {
        // The order of the three tests drops the opening and the closing line as well, and lets a
        // comment of one line open and close in the same pass. A comment that starts behind code
        // or an indent is kept.
        if (!comment && line.starts_with("/*")) comment = true;
        if (!comment) out.append(line).append("\n");
        if (comment && line.ends_with("*/")) comment = false;
    }
    return out;
}

std::string filled(std::string text, std::string_view symbol, std::string_view asset, std::string_view inc,
                   const unit_settings& s) {
    // Each name is replaced in the result of the ones before it. The closing @ keeps
    // @HEXARRAY_SECTION@ from matching inside @HEXARRAY_SECTION_SET@, and a name the template does
    // not hold changes nothing.
    const std::pair<std::string_view, std::string_view> values[] = {
        {"@HEXARRAY_SYMBOL@", symbol},
        {"@HEXARRAY_ASSET@", asset},
        {"@HEXARRAY_INC@", inc},
        {"@HEXARRAY_USE_ASM@", s.use_asm},
        {"@HEXARRAY_USE_EMBED@", s.use_embed},
        {"@HEXARRAY_EXPORT@", s.exported},
        {"@HEXARRAY_ALIGN@", s.align},
        {"@HEXARRAY_SECTION_SET@", s.section_set},
        {"@HEXARRAY_SECTION@", s.section},
        {"@HEXARRAY_VISIBILITY@", templates::visibility_guard},
    };
    for (const auto& [from, to] : values) replace_every(text, from, to);
    return text;
}

std::string unit_source(std::string_view source_template, std::string_view symbol, std::string_view asset,
                        std::string_view inc, const unit_settings& settings) {
    std::string source = filled(std::string(source_template), symbol, asset, inc, settings);
    if (const std::size_t at = source.find("#include \"\""); inc.empty() && at != std::string::npos) {
        std::string error = "#error \"hexarray: ";
        error.append(symbol).append(" was made for the assembler or #embed, which this compiler takes neither of\"");
        // 11 is the length of #include "", so the directive alone is swapped and the rest of its
        // line stays.
        source.replace(at, 11, error);
    }
    return source;
}

int embed_unit(std::span<const std::string> args) {
    constexpr std::string_view single[] = {"--use-asm",   "--use-embed", "--export", "--align", "--section",
                                           "--extension", "--out",       "--into",   "--from"};
    constexpr std::string_view repeated[] = {"--compiler"};
    // Given again, an option's last value counts, as the script before this step had it.
    const parsed_options options = parse_options(args, {.single = single, .repeated = repeated});
    if (options.problem == option_problem::missing_value) return refuse(std::string(options.at) + " wants a value");
    if (!options.ok()) return refuse("'" + std::string(options.at) + "' is no option");
    unit_settings s;
    s.use_asm = options.value_or("--use-asm", s.use_asm);
    s.use_embed = options.value_or("--use-embed", s.use_embed);
    s.exported = options.value_or("--export", s.exported);
    s.align = options.value_or("--align", s.align);
    // section_set tells an empty --section from none given, which the section's value alone could
    // not.
    if (options.has("--section")) s.section = options.value_or("--section", ""), s.section_set = "1";
    const std::string extension = options.value_or("--extension", "c"), out = options.value_or("--out", ""),
                      into = options.value_or("--into", ""), from = options.value_or("--from", "");
    const std::vector<std::string> compiler = options.values("--compiler");
    const std::span<const std::string> words = options.operands;
    if (out.empty()) return refuse("no --out directory");
    if (words.size() % 3 != 0) return refuse("the files are given as SYMBOL ASSET INC, three words each");
    if (words.empty() && from.empty()) return refuse("no file given, neither as SYMBOL ASSET INC nor with --from");
    for (const std::string* flag : {&s.use_asm, &s.use_embed, &s.exported})
        if (*flag != "0" && *flag != "1") return refuse("--use-asm, --use-embed and --export take 0 or 1");
    if (extension != "c" && extension != "cpp") return refuse("--extension is c or cpp, not '" + extension + "'");
    if (!into.empty() && into != "-") return refuse("--into takes - alone");
    // The name is put into the templates as it stands, without escaping, so its characters are
    // limited here. An empty one passes.
    if (s.section.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.$,-") !=
        std::string::npos)
        return refuse("SECTION '" + s.section + "' may hold only letters, digits and _ . $ , -");
    if (!is_power_of_two_alignment(s.align))
        return refuse("--align " + s.align + " is no power of two from 1 to 268435456");
    // A compile that may run elsewhere reads the text, which goes with it,
    // not a file the assembler or #embed would look for there.
    if (!compiler.empty() && !distributed_compiler(compiler).empty()) s.use_asm = s.use_embed = "0";

    std::vector<std::string> fields(words.begin(), words.end());
    if (!from.empty()) {
        std::string text;
        if (!read_whole(from, text)) return say("unit: cannot read --from '" + from + "'");
        std::vector<std::string> more;
        for (const std::string_view line : lines_of(text)) {
            // A line with two tabs gives three fields, empty ones included, so a line ending in a
            // tab has an empty INC. A blank line still gives one field and counts in the total
            // below.
            for (std::size_t at = 0;;) {
                const std::size_t tab = line.find('\t', at);
                // Copied into strings, as the lines are views into `text`, which ends with this
                // block.
                more.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
                if (tab == std::string_view::npos) break;
                at = tab + 1;
            }
        }
        if (more.size() % 3 != 0)
            return say("unit: --from '" + from + "' holds " + std::to_string(more.size()) +
                       " fields, not SYMBOL<tab>ASSET<tab>INC on every line");
        fields.insert(fields.end(), more.begin(), more.end());
    }
    std::vector<triple> files;
    // Both sources of fields were checked to hold a multiple of three, so f + 2 is in range.
    for (std::size_t f = 0; f < fields.size(); f += 3) {
        // Both spellings of no text become an empty inc here, the one form unit_source() tests
        // for.
        triple t{fields[f], fields[f + 1], fields[f + 2] == "-" ? "" : fields[f + 2]};
        // The unit defines SYMBOL and SYMBOL_size, and a keyword there
        // breaks the build where C or C++ reads it.
        if (!is_c_identifier(t.symbol))
            return say("unit: '" + t.symbol + "' (for '" + t.asset + "') is no C identifier; give another symbol");
        if (is_keyword(t.symbol))
            return say("unit: '" + t.symbol + "' (for '" + t.asset + "') is a C or C++ keyword; give another symbol");
        // Both are written in the unit's #include "...", which has no way
        // to spell a quote, a backslash or a control character.
        for (const std::string* name : {&t.asset, &t.inc})
            if (name->find_first_of("\"\\") != std::string::npos || std::any_of(name->begin(), name->end(), [](char c) {
                    // Where char is signed, the bytes of a UTF-8 name from 0x80 up would be
                    // negative and count as control characters without the cast.
                    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                }))
                return say("unit: '" + *name + "' (for " + t.symbol +
                           ") holds a quote, a backslash or a control character, which no #include can name; "
                           "rename it");
        files.push_back(std::move(t));
    }
    if (make_directories(out) != 0) return say("cannot make " + out);

    const bool together = into == "-";
    std::string header_template(templates::data_header()), source_template(templates::data_source());
    // Done before filling in, so that only the template's own lines are taken for comments, and
    // once for all units.
    if (together) {
        header_template = without_comments(header_template);
        source_template = without_comments(source_template);
    }
    std::string units;
    // A unit's header is placed before its source, and a failure ends the step there, with the
    // earlier units' files left in place. Under --into - standard output has had nothing by then,
    // as the joined sources are written only after the last header.
    for (const triple& t : files) {
        if (place(out + "/" + t.symbol + ".h", filled(header_template, t.symbol, t.asset, t.inc, s), true) != 0)
            return 1;
        std::string source = unit_source(source_template, t.symbol, t.asset, t.inc, s);
        if (together)
            units += source;
        else if (place(std::string(out).append("/").append(t.symbol).append(".").append(extension), source, true) != 0)
            return 1;
    }
    if (together && write_all(STDOUT_FILENO, units) != 0) return say("unit: cannot write the units to standard output");
    return 0;
}

}  // namespace hexarray::embed
