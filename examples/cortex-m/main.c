/* A Cortex-M4 firmware with an 8x16 text-mode font of 256 glyphs (4096
   bytes) in flash, stored gzip'd, which it reads whole into the RAM that
   its display draws from, and a banner too short to gain by gzip, stored as
   it is. The font holds examples/firmware's digits drawn twice as tall at
   '0'..'9', the same inverted at 0xb0.., shades at 0xc0.., blocks at
   0xd0..0xdf, the rest blank. libdeflate's decompressor takes its memory
   from a static arena, so that a read needs no heap.

   It prints, through the debugger's semihosting, how each file is stored
   and then its bytes as the RAM holds them, as hexadecimal, sixteen to a
   line, for check.sh to compare with the files. */
#include <stdio.h>
#include <string.h>

#include <libdeflate.h>

#include "rom.h"

static unsigned char font[4096];
static char banner[64];

/* One decompressor at a time: a read allocates it and frees it before it
   returns. */
static unsigned char arena[12 * 1024] __attribute__((aligned(8)));
static size_t arena_used, arena_peak;

static void *arena_alloc(size_t size) {
    if (arena_used || size > sizeof arena) return NULL;
    arena_used = size;
    if (size > arena_peak) arena_peak = size;
    return arena;
}

static void arena_free(void *block) {
    if (block == arena) arena_used = 0;
}

/* The file named into buffer, with how it is stored on a line. */
static int load(const char *name, void *buffer, size_t buffer_size) {
    hexarray_entry entry;
    if (!rom_find(name, strlen(name), &entry)) {
        printf("%s: not in the collection\n", name);
        return 0;
    }
    int status = rom_read(&entry, buffer, buffer_size);
    if (status != HEXARRAY_READ_OK) {
        printf("%s: read failed (%d)\n", name, status);
        return 0;
    }
    if (entry.data)
        printf("%s: stored, %u bytes\n", name, (unsigned)entry.size);
    else
        printf("%s: gzip, %u bytes in flash, %u in RAM\n", name, (unsigned)entry.gzip_size,
               (unsigned)entry.size);
    return 1;
}

static void dump(const unsigned char *bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) printf(i % 16 == 15 || i + 1 == size ? "%02x\n" : "%02x ", bytes[i]);
}

int main(void) {
    libdeflate_set_memory_allocator(arena_alloc, arena_free);
    if (!load("font8x16.bin", font, sizeof font) || !load("banner.txt", banner, sizeof banner - 1)) return 1;
    printf("decompressor: %u bytes of the arena\n", (unsigned)arena_peak);
    printf("font8x16.bin:\n");
    dump(font, sizeof font);
    printf("banner.txt:\n%s", banner);
    return 0;
}
