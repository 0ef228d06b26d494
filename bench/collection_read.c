/* The program bench/collection_size.sh builds over each tree: a collection
 * named web, which it counts, checks against the files it was made of, or
 * reads whole, timed, against read(2) of the same files.
 *
 *   app                        the entries' number and their bytes in all
 *   app check DIR              each entry's bytes as read back == DIR/NAME;
 *                              then how many are stored gzip'd alone, and
 *                              the bytes the collection holds for them all,
 *                              as they are and gzip'd
 *   app read PASSES            the median microseconds of one pass that reads
 *                              every entry's bytes into a buffer
 *   app entries PASSES         the same for the lookup of every entry alone,
 *                              the part of a read that is not the bytes'
 *   app files DIR PASSES       the same for open, read(2) and close of each
 *                              DIR/NAME, after one pass that warms the cache
 *
 * BENCH_READ_API is 1 where the collection has NAME_entry and NAME_read, 0
 * where it has only the table of entries, whose bytes are all stored as
 * they are, so that a copy is what reading them costs.
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "web.h"

#ifndef BENCH_READ_API
#define BENCH_READ_API 0
#endif

static int entry_at(size_t index, hexarray_entry *entry) {
#if BENCH_READ_API
    return web_entry(index, entry);
#else
    if (index >= web_count) return 0;
    *entry = web_entries[index];
    return 1;
#endif
}

/* 0 where the entry's bytes are in buffer. */
static int read_entry(const hexarray_entry *entry, unsigned char *buffer, size_t buffer_size) {
#if BENCH_READ_API
    return web_read(entry, buffer, buffer_size);
#else
    if (buffer_size < entry->size) return 1;
    memcpy(buffer, entry->data, entry->size);
    return 0;
#endif
}

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int by_value(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

/* What every pass reads into, as large as the largest entry. */
static unsigned char *buffer;
static size_t buffer_size = 1;
/* The first byte of each entry, summed where the compiler cannot drop the reads. */
static volatile unsigned sink;

/* The paths of the entries' files below dir, made before any pass is timed. */
static char **paths_below(const char *dir) {
    char **paths = malloc(web_count * sizeof *paths);
    size_t i;
    for (i = 0; paths && i < web_count; ++i) {
        hexarray_entry e;
        entry_at(i, &e);
        paths[i] = malloc(strlen(dir) + e.name_size + 2);
        if (!paths[i]) exit(1);
        sprintf(paths[i], "%s/%s", dir, e.name);
    }
    return paths;
}

static int read_file(const char *path, unsigned char *into, size_t *size) {
    const int fd = open(path, O_RDONLY);
    ssize_t got;
    size_t total = 0;
    if (fd < 0) return 1;
    while ((got = read(fd, into + total, buffer_size - total)) > 0) total += (size_t)got;
    close(fd);
    *size = total;
    return got < 0;
}

static double pass_entries(int bytes) {
    const double start = now_us();
    unsigned sum = 0;
    size_t i;
    for (i = 0; i < web_count; ++i) {
        hexarray_entry e;
        if (!entry_at(i, &e) || (bytes && read_entry(&e, buffer, buffer_size) != 0)) {
            fprintf(stderr, "entry %lu did not read\n", (unsigned long)i);
            exit(1);
        }
        sum += bytes ? buffer[0] : (unsigned)e.size;
    }
    sink += sum;
    return now_us() - start;
}

static double pass_files(char **paths) {
    const double start = now_us();
    unsigned sum = 0;
    size_t i, size;
    for (i = 0; i < web_count; ++i) {
        if (read_file(paths[i], buffer, &size) != 0) {
            fprintf(stderr, "%s did not read\n", paths[i]);
            exit(1);
        }
        sum += buffer[0];
    }
    sink += sum;
    return now_us() - start;
}

int main(int argc, char **argv) {
    size_t i, total = 0;
    for (i = 0; i < web_count; ++i) {
        hexarray_entry e;
        entry_at(i, &e);
        total += e.size;
        if (e.size + 1 > buffer_size) buffer_size = e.size + 1;
    }
    buffer = malloc(buffer_size);
    if (!buffer) return 1;
    if (argc == 1) {
        printf("%lu %lu\n", (unsigned long)web_count, (unsigned long)total);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "check") == 0) {
        char **paths = paths_below(argv[2]);
        unsigned char *file = malloc(buffer_size);
        size_t size, compressed = 0, stored = 0;
        if (!paths || !file) return 1;
        for (i = 0; i < web_count; ++i) {
            hexarray_entry e;
            entry_at(i, &e);
            if (read_entry(&e, buffer, buffer_size) != 0 || read_file(paths[i], file, &size) != 0 || size != e.size ||
                memcmp(buffer, file, size) != 0) {
                fprintf(stderr, "%s: the entry's bytes are not the file's\n", paths[i]);
                return 1;
            }
            compressed += e.data == NULL;
            stored += (e.data == NULL ? 0 : e.size) + e.gzip_size;
        }
        printf("%lu %lu\n", (unsigned long)compressed, (unsigned long)stored);
        return 0;
    }
    if ((argc == 3 && (strcmp(argv[1], "read") == 0 || strcmp(argv[1], "entries") == 0)) ||
        (argc == 4 && strcmp(argv[1], "files") == 0)) {
        const int files = argc == 4, bytes = strcmp(argv[1], "read") == 0;
        const int passes = atoi(argv[argc - 1]);
        char **paths = files ? paths_below(argv[2]) : NULL;
        double *took = malloc((size_t)(passes > 0 ? passes : 1) * sizeof *took);
        int p;
        if (passes < 1 || !took || (files && !paths)) return 2;
        /* One pass untimed: the page cache, the program's own pages and the
           allocator warm, as a server's would be after its first requests. */
        if (files) pass_files(paths); else pass_entries(bytes);
        for (p = 0; p < passes; ++p) took[p] = files ? pass_files(paths) : pass_entries(bytes);
        qsort(took, (size_t)passes, sizeof *took, by_value);
        printf("%.1f\n", took[passes / 2]);
        return 0;
    }
    fprintf(stderr, "usage: %s [check DIR | read PASSES | entries PASSES | files DIR PASSES]\n", argv[0]);
    return 2;
}
