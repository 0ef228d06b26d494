// hexarray-embed COMMAND --option VALUE...: the steps that embed a file in a
// program at build time, which CMake, Meson and Make call with named options.
#include <unistd.h>

#include <cstring>

namespace {

constexpr char usage[] = "usage: hexarray-embed asset --input FILE --output HEADER\n";

}  // namespace

int main(int, char**) {
    // Nothing more to say if even this cannot be written.
    (void)!write(STDERR_FILENO, usage, std::strlen(usage));
    return 2;
}
