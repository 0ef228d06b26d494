// The tool's read-format-write loop with one named kernel of the build in
// place of the best one, so bench/instructions.sh can count every kernel a
// build has, also those the tool passes over on the CPU it runs on.
//
//   kernel_loop                prints each kernel of the build and whether this CPU runs it
//   kernel_loop KERNEL FILE    writes the text of FILE to standard output with KERNEL
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "format.hpp"
#include "stream.hpp"

namespace {

hexarray::dump_buffers buffers;

// Fills the block unless the input ends first: the number of bytes read, or -1.
ssize_t read_block(int fd, std::span<std::uint8_t> block) {
    std::size_t got = 0;
    while (got < block.size()) {
        const ssize_t n = read(fd, block.data() + got, block.size() - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool write_all(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, text, size);
        if (n <= 0) return false;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

const hexarray::kernel* find_kernel(std::string_view name) {
    for (const hexarray::kernel& k : hexarray::all_kernels())
        if (k.name == name && k.supported()) return &k;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        for (const hexarray::kernel& k : hexarray::all_kernels())
            std::printf("%.*s %s\n", static_cast<int>(k.name.size()), k.name.data(), k.supported() ? "yes" : "no");
        return 0;
    }
    if (argc != 3) return 2;
    const hexarray::kernel* kernel = find_kernel(argv[1]);
    if (kernel == nullptr) return 3;
    const int fd = open(argv[2], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 4;

    std::uint64_t pos = 0;
    for (;;) {
        const ssize_t n = read_block(fd, buffers.in);
        if (n < 0) return 5;
        if (n == 0) break;
        const std::span<const std::uint8_t> bytes(buffers.in, static_cast<std::size_t>(n));
        if (!write_all(STDOUT_FILENO, buffers.out, kernel->format(bytes, pos, buffers.out))) return 6;
        pos += bytes.size();
    }
    close(fd);
    return 0;
}
