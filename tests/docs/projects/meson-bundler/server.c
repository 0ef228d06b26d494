#include <stdio.h>

#include "app.h"

/* Each entry of the table in its order, a line "name size bytes", the bytes
   in hex as od shows them; status 1 where the 0 after an entry's bytes is
   missing. */
int main(void) {
    hexarray_entry entry;
    for (size_t i = 0; app_entry(i, &entry); ++i) {
        printf("%s %zu ", entry.name, entry.size);
        for (size_t j = 0; j < entry.size; ++j) printf("%02x", entry.data[j]);
        printf("\n");
        if (entry.data[entry.size] != 0) return 1;
    }
    return 0;
}
