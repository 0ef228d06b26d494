#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "site.h"

/* collection_example PATH: the entry's size and SHA-256 on a line, then its
   bytes; with no entry of that name, a message and status 1. */
int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: collection_example PATH (one of %zu)\n", site_count);
        return 2;
    }
    hexarray_entry entry;
    if (!site_find(argv[1], strlen(argv[1]), &entry)) {
        fprintf(stderr, "no entry named '%s'\n", argv[1]);
        return 1;
    }
    printf("%zu %s\n", entry.size, entry.sha256);
    if (entry.data != NULL) return fwrite(entry.data, 1, entry.size, stdout) == entry.size ? 0 : 3;
    /* Stored compressed (never an empty file): inflated into a buffer of our own. */
    unsigned char *bytes = malloc(entry.size);
    const int read = bytes == NULL ? HEXARRAY_READ_NO_MEMORY : site_read(&entry, bytes, entry.size);
    const int status = read != HEXARRAY_READ_OK ? 4 : fwrite(bytes, 1, entry.size, stdout) == entry.size ? 0 : 3;
    free(bytes);
    return status;
}
