#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dist.h"
#include "logo_png.h"
#include "web.h"

static void print(const unsigned char *data, size_t size) {
    printf("%zu ", size);
    for (size_t i = 0; i < size; ++i) printf("%02x", data[i]);
    printf("\n");
}

/* The same of an entry; one stored compressed, whose data is a null
   pointer, inflated by its collection's read into a buffer of our own. */
static int print_entry(const hexarray_entry *entry, int (*read_entry)(const hexarray_entry *, void *, size_t)) {
    if (entry->data != NULL) {
        print(entry->data, entry->size);
        return entry->data[entry->size] == 0 ? 0 : 1;
    }
    unsigned char *bytes = malloc(entry->size);
    const int status = bytes != NULL && read_entry(entry, bytes, entry->size) == HEXARRAY_READ_OK ? 0 : 3;
    if (status == 0) print(bytes, entry->size);
    free(bytes);
    return status;
}

/* The size, then the bytes in hex, so a script can check them against the
   file; a missing 0 after the last byte shows as an error. With web or
   dist and a path, the same of that entry of the collection, or status 2
   without one; dist is stored compressed, and status 3 says an entry of it
   did not inflate. */
int main(int argc, char **argv) {
    if (argc == 3) {
        const char *path = argv[2];
        hexarray_entry entry;
        const int dist = strcmp(argv[1], "dist") == 0;
        if (!(dist ? dist_find(path, strlen(path), &entry) : web_find(path, strlen(path), &entry))) return 2;
        return print_entry(&entry, dist ? dist_read : web_read);
    }
    print(logo_png, logo_png_size);
    return logo_png[logo_png_size] == 0 ? 0 : 1;
}
