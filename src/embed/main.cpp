// hexarray-embed COMMAND --option VALUE...: the steps that embed a file in a
// program at build time, which CMake, Meson and Make call with named options.
// A failure is said on standard error, naming the file, and the exit status
// is 1; a command line it cannot take, 2.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "asset.hpp"
#include "collection.hpp"
#include "distributed.hpp"
#include "files.hpp"
#include "inc.hpp"
#include "names.hpp"
#include "options.hpp"
#include "unit.hpp"

namespace {

constexpr std::string_view usage =
    "usage: hexarray-embed asset --input FILE --output HEADER [--object OBJECT]...\n"
    "       hexarray-embed inc --input FILE --output INC\n"
    "       hexarray-embed unit [--use-asm 0|1] [--use-embed 0|1] [--export 0|1] [--align N]\n"
    "                           [--section NAME] [--extension c|cpp] [--into -] [--from FILE]\n"
    "                           [--compiler WORD]... --out DIR [SYMBOL ASSET INC]...\n"
    "       hexarray-embed distributed [--] WORD...\n"
    "       hexarray-embed names [--symbol SYMBOL] [--] PATH...\n"
    "       hexarray-embed names --collection NAME\n"
    "       hexarray-embed collection (plan | all) --name NAME --out DIR [--compress gzip|gzip-only]\n"
    "                                      [OPTION...] [--] [FILE...]\n"
    "       hexarray-embed collection header --name NAME --export 0|1 --out DIR [--types DIR]\n"
    "       hexarray-embed collection unit --use-asm 0|1 --use-embed 0|1 --text 0|1 --list LIST\n"
    "                                      --output UNIT --index INDEX [--compiler WORD]...\n"
    "       hexarray-embed collection table --name NAME --export 0|1 --use-asm 0|1 --list LIST\n"
    "                                       --output TABLE --index INDEX [--index INDEX]...\n";

int usage_error() {
    // Nothing more to say if even this cannot be written.
    (void)hexarray::embed::write_all(STDERR_FILENO, usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage_error();
    const std::string_view command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // The steps with many options read them themselves.
    if (command == "collection") return hexarray::embed::embed_collection(args);
    if (command == "unit") return hexarray::embed::embed_unit(args);
    if (command == "distributed") return hexarray::embed::embed_distributed(args);
    if (command == "names") return hexarray::embed::embed_names(args);
    if (command != "asset" && command != "inc") return usage_error();
    // Each of the two given once, the asset's unit's objects as many times as
    // there are, and nothing else.
    constexpr std::string_view single[] = {"--input", "--output"};
    constexpr std::string_view repeated[] = {"--object"};
    const hexarray::embed::parsed_options options = hexarray::embed::parse_options(
        args, {.single = single,
               .repeated = command == "asset" ? std::span<const std::string_view>(repeated)
                                              : std::span<const std::string_view>(),
               .once = true,
               .where = hexarray::embed::operands::none});
    if (!options.ok() || !options.has("--input") || !options.has("--output")) return usage_error();
    const std::string input = options.value_or("--input", ""), output = options.value_or("--output", "");
    if (command == "asset")
        return hexarray::embed::embed_asset(input.c_str(), output.c_str(), options.values("--object"));
    return hexarray::embed::embed_inc(input.c_str(), output.c_str());
}
