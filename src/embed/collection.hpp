// The collection step: lists, filters, names, checks, sorts and splits a
// collection's files, and writes its plan, header, units and table, for
// CMake's hexarray_embed_collection() and for Meson and Make alike.
//
//   hexarray-embed collection plan OPTION... [FILE...]
//   hexarray-embed collection all OPTION... [FILE...]
//   hexarray-embed collection header NAME EXPORT OUTDIR [TYPEDIR]
//   hexarray-embed collection unit USE_ASM USE_EMBED HEXARRAY LIST UNIT INDEX
//   hexarray-embed collection table NAME EXPORT USE_ASM LIST TABLE INDEX...
//
// with the arguments, options, outputs and messages of
// embed/hexarray-embed-collection, which says what each does.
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
