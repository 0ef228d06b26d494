// The collection step: lists, filters, names, checks, sorts and splits a
// collection's files, and writes its plan, header, units and table, for
// CMake's hexarray_embed_collection() and for Meson and Make alike.
//
//   hexarray-embed collection plan|all OPTION... [--] [FILE...]
//   hexarray-embed collection header --name NAME --export 0|1 --out DIR [--types DIR]
//   hexarray-embed collection unit --use-asm 0|1 --use-embed 0|1 --text 0|1 --list LIST
//                                  --output UNIT --index INDEX [--compiler WORD]...
//   hexarray-embed collection table --name NAME --export 0|1 --use-asm 0|1 --list LIST
//                                   --output TABLE --index INDEX [--index INDEX]...
//
// with the options, outputs and messages of embed/hexarray-embed-collection,
// which says what each does, but for --text 0|1 in place of its --hexarray
// TOOL (the text is made in process) and --compiler WORD, once for each
// word a compile starts with (plan, all and unit): where those may send it
// to another machine, the units take the text and neither the assembler's
// include nor #embed. Files are gzip'd in process, with zlib.
#pragma once

#include <string>
#include <vector>

namespace hexarray::embed {

// One file of the plan, in the table's order.
struct collection_entry {
    std::string name, path, symbol;
    unsigned unit = 0;
    std::string type, compress;
};

struct collection_plan {
    std::vector<collection_entry> entries;
    std::vector<std::string> dirs;  // every directory listed, sorted, each once
    unsigned units = 1;
};

// The options of plan and all (`args` after the command) made into the
// plan, as plan writes it: 0, or 1 with the reason said on standard error.
[[nodiscard]] int plan_collection(const std::vector<std::string>& args, collection_plan& plan);

// hexarray-embed collection COMMAND ARG...: `args` from COMMAND on; the
// exit status, with the reason on standard error.
[[nodiscard]] int embed_collection(const std::vector<std::string>& args);

}  // namespace hexarray::embed
