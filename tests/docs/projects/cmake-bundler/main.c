/* With no argument, lists the table: each entry's name and size. With a
   name, writes that entry's bytes to standard output. */
#include <stdio.h>
#include <string.h>
#include "web.h"

int main(int argc, char **argv)
{
    const hexarray_entry *entry;
    size_t i;
    if (argc == 1) {
        for (i = 0; i < web_count; ++i)
            printf("%s %lu\n", web_entries[i].name, (unsigned long)web_entries[i].size);
        return 0;
    }
    entry = web_find(argv[1], strlen(argv[1]));
    return entry != NULL && fwrite(entry->data, 1, entry->size, stdout) == entry->size ? 0 : 1;
}
