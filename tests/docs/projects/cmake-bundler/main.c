/* With no argument, lists the table: each entry's name and size. With a
   name, writes that entry's bytes to standard output. */
#include <stdio.h>
#include <string.h>
#include "web.h"

int main(int argc, char **argv)
{
    hexarray_entry entry;
    size_t i;
    if (argc == 1) {
        for (i = 0; web_entry(i, &entry); ++i)
            printf("%s %lu\n", entry.name, (unsigned long)entry.size);
        return 0;
    }
    return web_find(argv[1], strlen(argv[1]), &entry) && fwrite(entry.data, 1, entry.size, stdout) == entry.size ? 0 : 1;
}
