#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "greeting_txt.h"
#include "web.h"

static void print(const unsigned char *data, size_t size) {
    printf("%zu ", size);
    for (size_t i = 0; i < size; ++i) printf("%02x", data[i]);
    printf("\n");
}

/* The size, then the bytes in hex, so a script can check them against the
   file; a missing 0 after the last byte shows as an error. With a path,
   the same of that entry of the web collection, or status 2 without one;
   an entry stored compressed (-Dcompress=gzip-only), whose data is a null
   pointer, is inflated by web_read, and status 3 says it did not inflate. */
int main(int argc, char **argv) {
    if (argc == 2) {
        hexarray_entry entry;
        if (!web_find(argv[1], strlen(argv[1]), &entry)) return 2;
        if (entry.data != NULL) {
            print(entry.data, entry.size);
            return entry.data[entry.size] == 0 ? 0 : 1;
        }
        unsigned char *bytes = malloc(entry.size);
        const int status = bytes != NULL && web_read(&entry, bytes, entry.size) == HEXARRAY_READ_OK ? 0 : 3;
        if (status == 0) print(bytes, entry.size);
        free(bytes);
        return status;
    }
    print(greeting_txt, greeting_txt_size);
    return greeting_txt[greeting_txt_size] == 0 ? 0 : 1;
}
