#include <stdio.h>
#include <stdlib.h>

#include "web.h"

/* Each entry of the table in its order, read back whole with web_read, a
   line "name size bytes how", the bytes in hex as od shows them and how
   stored or compressed; status 1 where a read fails. */
int main(void) {
    hexarray_entry entry;
    for (size_t i = 0; web_entry(i, &entry); ++i) {
        unsigned char *bytes = malloc(entry.size + 1);
        if (bytes == NULL || web_read(&entry, bytes, entry.size) != HEXARRAY_READ_OK) return 1;
        printf("%s %zu ", entry.name, entry.size);
        for (size_t j = 0; j < entry.size; ++j) printf("%02x", bytes[j]);
        printf(" %s\n", entry.data == NULL ? "compressed" : "stored");
        free(bytes);
    }
    return 0;
}
