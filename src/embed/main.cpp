// hexarray-embed COMMAND --option VALUE...: the steps that embed a file in a
// program at build time, which CMake, Meson and Make call with named options.
// A failure is said on standard error, naming the file, and the exit status
// is 1; a command line it cannot take, 2.
#include <unistd.h>

#include <string_view>
#include <vector>

#include "asset.hpp"
#include "collection.hpp"
#include "files.hpp"
#include "inc.hpp"

namespace {

constexpr std::string_view usage =
    "usage: hexarray-embed asset --input FILE --output HEADER\n"
    "       hexarray-embed inc --input FILE --output INC\n"
    "       hexarray-embed collection (plan | all | header | unit | table) ...\n";

int usage_error() {
    // Nothing more to say if even this cannot be written.
    (void)hexarray::embed::write_all(STDERR_FILENO, usage);
    return 2;
}

// The values of the options a command takes, each given once.
struct options {
    const char* input = nullptr;
    const char* output = nullptr;
};

[[nodiscard]] bool parse(int argc, char** argv, options& o) {
    if ((argc - 2) % 2 != 0) return false;
    for (int i = 2; i < argc; i += 2) {
        const std::string_view name = argv[i];
        const char** value = name == "--input" ? &o.input : name == "--output" ? &o.output : nullptr;
        if (value == nullptr || *value != nullptr) return false;
        *value = argv[i + 1];
    }
    return o.input != nullptr && o.output != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // The collection step takes the script's own arguments, as they are.
    if (argc >= 2 && std::string_view(argv[1]) == "collection")
        return hexarray::embed::embed_collection(std::vector<std::string>(argv + 2, argv + argc));
    options o;
    if (argc < 2 || !parse(argc, argv, o)) return usage_error();
    const std::string_view command = argv[1];
    if (command == "asset") return hexarray::embed::embed_asset(o.input, o.output);
    if (command == "inc") return hexarray::embed::embed_inc(o.input, o.output);
    return usage_error();
}
