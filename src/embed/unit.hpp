// The unit step: for each embedded file, DIR/SYMBOL.h declaring it and
// DIR/SYMBOL.c (or .cpp) defining it from its asset header and its text,
// filled in from the templates built into the program. CMake's
// hexarray_embed_data(), collections, Meson and Make all have their units
// from here.
//
//   hexarray-embed unit [--use-asm 0|1] [--use-embed 0|1] [--export 0|1]
//                       [--align N] [--section NAME] [--extension c|cpp]
//                       [--into -] [--from FILE] [--compiler WORD]...
//                       --out DIR [SYMBOL ASSET INC]...
//
// --into - writes every unit, without the templates' comments, one after
// the other on standard output (the headers are written as ever); --from
// names a file of more triples, a line "SYMBOL<tab>ASSET<tab>INC" each; an
// INC of - (or empty) is no text, where the unit may not read one.
// --compiler gives the words a compile of the unit starts with: where they
// may send it to another machine, the unit takes neither the assembler's
// include nor #embed, whatever --use-asm and --use-embed say.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hexarray::embed {

// The values a unit's templates are filled in with, beside its names.
struct unit_settings {
    std::string use_asm = "0", use_embed = "0", exported = "0", align = "16", section_set = "0", section;
};

// `text` with every `from` replaced by `to`, left to right.
void replace_every(std::string& text, std::string_view from, std::string_view to);

// A template's text without its comment blocks (a line that starts with /*
// to one that ends with */), as a unit of several files has it.
[[nodiscard]] std::string without_comments(std::string_view text);

// `text` with each @HEXARRAY_...@ name replaced by its value, one name
// after the other.
[[nodiscard]] std::string filled(std::string text, std::string_view symbol, std::string_view asset,
                                 std::string_view inc, const unit_settings& settings);

// The source template filled in; where there is no text to read, an #error
// saying so in place of the include of no name, which linters take for a fault.
[[nodiscard]] std::string unit_source(std::string_view source_template, std::string_view symbol, std::string_view asset,
                                      std::string_view inc, const unit_settings& settings);

// hexarray-embed unit OPTION... [SYMBOL ASSET INC]...: `args` after "unit";
// the exit status, with the reason on standard error.
[[nodiscard]] int embed_unit(std::span<const std::string> args);

}  // namespace hexarray::embed
