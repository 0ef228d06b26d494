#include <stdio.h>
#include <string.h>

#include "dist.h"
#include "greeting_txt.h"
#include "web.h"

static void print(const unsigned char *data, size_t size) {
    printf("%zu ", size);
    for (size_t i = 0; i < size; ++i) printf("%02x", data[i]);
    printf("\n");
}

/* The size, then the bytes in hex, so a script can check them against the
   file; a missing 0 after the last byte shows as an error. With web or
   dist and a path, the same of that entry of the collection, or status 2
   without one. */
int main(int argc, char **argv) {
    if (argc == 3) {
        const char *path = argv[2];
        hexarray_entry entry;
        const int found = strcmp(argv[1], "dist") == 0 ? dist_find(path, strlen(path), &entry)
                                                       : web_find(path, strlen(path), &entry);
        if (!found) return 2;
        print(entry.data, entry.size);
        return entry.data[entry.size] == 0 ? 0 : 1;
    }
    print(greeting_txt, greeting_txt_size);
    return greeting_txt[greeting_txt_size] == 0 ? 0 : 1;
}
