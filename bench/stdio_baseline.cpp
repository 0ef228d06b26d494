// The plain per-byte algorithm, kept as the baseline the tool is measured
// against: a buffered stream, one fread and one printf per byte.
#include <cstdio>

static long fsize(FILE* f) {
    const long here = std::ftell(f);
    // Unchecked, like the rest of this deliberately plain loop.
    (void)std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    (void)std::fseek(f, here, SEEK_SET);
    return size;
}

int main(int argc, char** argv) {
    if (argc != 2) return -1;
    FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) return -2;
    const long size = fsize(f);
    unsigned char byte = 0;
    for (long i = 0; i < size; ++i) {
        if (std::fread(&byte, 1, 1, f) != 1) break;
        if ((i & 15) == 0) std::putchar('\n');
        std::printf("0x%02x, ", byte);
    }
    (void)std::fclose(f);
    return 0;
}
