// The collection step: everything about a collection of embedded files, for
// CMake's hexarray_embed_collection() and for Meson and Make. It alone
// lists, filters, names, checks, sorts and splits the files, so the three
// build systems cannot disagree about a table.
//
//   hexarray-embed collection plan OPTION... [--] [FILE...]
//       lists the files and writes, in OUT, files.list (a line
//       "name<tab>path<tab>symbol<tab>type<tab>compress" for each, in the
//       table's order: its media type, and gzip or -), units (their
//       number), and for each unit i files_i.list (its lines) and depends_i
//       (its files' paths), and dirs (every directory listed)
//   hexarray-embed collection all OPTION... [--] [FILE...]
//       the plan, then in OUT: NAME.h, hexarray_collection.h and
//       hexarray/collection.hpp, the units (NAME_files.c for one, else
//       NAME_files_0.c ...) and NAME_table.c; each written only when it
//       changes. Beside each unit its blob (NAME_files_0.<sha256>) and, on
//       the assembler's way, the blob's path (NAME_files_0.incbin); beside
//       the table on the assembler's way, its data (NAME_table.<sha256>)
//       and their path (NAME_table.incbin)
//   hexarray-embed collection header --name NAME --export 0|1 --out DIR [--types DIR]
//   hexarray-embed collection unit --use-asm 0|1 --use-embed 0|1 --text 0|1 --list LIST
//                                  --output UNIT --index INDEX [--compiler WORD]...
//                                  [--object OBJECT]
//   hexarray-embed collection table --name NAME --export 0|1 --use-asm 0|1 --list LIST
//                                   --output TABLE --index INDEX [--index INDEX]...
//                                   [--object OBJECT]
//       the build steps of one header (and of the entry type's, in --types),
//       unit or table
//       (unit and table: where OBJECT, the output's object, holds another
//       text's mark, the output's time is set to now, to compile it again:
//       see unit_mark.hpp)
//
// Options of plan and all:
//   --name NAME          the collection's name, a C identifier and no keyword
//   --directory DIR      every file under DIR, at any depth, named by its path
//                        below DIR; a link stands for what it points to
//   --base DIR           the FILEs are named by their paths below DIR (the
//                        current directory by default)
//   --files-from LIST    more FILEs, one on each line of LIST
//   --built FILE         a FILE that the build makes, which need not exist yet
//   --prefix PREFIX      goes ahead of every name
//   --include GLOB       keep only names that match one of these globs
//   --exclude GLOB       and none of these
//   --hidden             keep names with a part that starts with .
//   --not-empty          refuse a DIRECTORY that holds no file at all, which
//                        a step of the build may not have filled yet
//   --units N|auto       how many units the files are split into, 1 to 64
//                        (auto: a unit for each 256 files or 4 MiB, up to
//                        16 and no more than the files); 1 by default
//   --media-type EXT=TYPE  the media type of names that end in .EXT (any
//                        case), over the program's own table
//                        (hexarray-media-types); EXT= alone gives them
//                        application/octet-stream
//   --compress gzip      each entry also holds its file gzip'd (libdeflate,
//                        built into the program: the same bytes on every
//                        machine), where that is smaller
//   --compress gzip-only where the file gzip'd is smaller, the blob holds
//                        those bytes alone: the entry's data is a null
//                        pointer and NAME_read inflates them, for which the
//                        table (and it alone) includes <libdeflate.h> and
//                        the program links libdeflate; elsewhere the file's
//                        bytes, as without --compress
//   --compiler WORD      once for each word a compile starts with (plan, all
//                        and unit): where those may send it to another
//                        machine, the units take the text and neither the
//                        assembler's include nor #embed
//   --out OUT            the directory of the outputs
// and of all alone:
//   --export 0|1, --use-asm 0|1, --use-embed 0|1   as for hexarray_embed_data()
//   --text 0|1           the text of each file, made in process, where a
//                        unit reads it
//   --depfile FILE       FILE names every file and directory read, for Make
//                        and Ninja, so that a change, an added or a removed
//                        file makes the collection again
//   --stamp FILE         FILE is written each time, and is the depfile's target
//   --object OBJECT      once for each unit, in their order: its object, which
//                        is compiled again where it holds another text's mark
//                        (as for unit)
//   --table-object OBJECT  the table's object, likewise
//
// The table's order is the lookup's: names compared byte by byte as memcmp
// does, the shorter first where one is the start of the other. A path or
// name that a build system could not carry is refused with a message that
// names it. Every output is written under a name of this run's own beside
// it and moved into place only when complete, and only where it changes.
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
