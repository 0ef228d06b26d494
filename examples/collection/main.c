#include <stdio.h>
#include <string.h>

#include "site.h"

/* collection_example PATH: the entry's size and SHA-256 on a line, then its
   bytes; with no entry of that name, a message and status 1. */
int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: collection_example PATH (one of %zu)\n", site_count);
        return 2;
    }
    const hexarray_entry *entry = site_find(argv[1], strlen(argv[1]));
    if (entry == NULL) {
        fprintf(stderr, "no entry named '%s'\n", argv[1]);
        return 1;
    }
    printf("%zu %s\n", entry->size, entry->sha256);
    return fwrite(entry->data, 1, entry->size, stdout) == entry->size ? 0 : 3;
}
