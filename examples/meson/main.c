#include <stdio.h>
#include <string.h>

#include "greeting_txt.h"
#include "web.h"

/* The size, then the bytes in hex, so a script can check them against the
   file; a missing 0 after the last byte shows as an error. With a path,
   the same of that entry of the web collection, or status 2 without one. */
int main(int argc, char **argv) {
    if (argc == 2) {
        hexarray_entry entry;
        if (!web_find(argv[1], strlen(argv[1]), &entry)) return 2;
        printf("%zu ", entry.size);
        for (size_t i = 0; i < entry.size; ++i) printf("%02x", entry.data[i]);
        printf("\n");
        return entry.data[entry.size] == 0 ? 0 : 1;
    }
    printf("%zu ", greeting_txt_size);
    for (size_t i = 0; i < greeting_txt_size; ++i) printf("%02x", greeting_txt[i]);
    printf("\n");
    return greeting_txt[greeting_txt_size] == 0 ? 0 : 1;
}
