/* Writes an entry of either collection to standard output:
   server web|app NAME [gzip], its bytes or its gzip'd bytes. */
#include <stdio.h>
#include <string.h>
#include "web.h"
#include "app.h"

int main(int argc, char **argv)
{
    hexarray_entry entry;
    if (argc < 3)
        return 2;
    if (!(strcmp(argv[1], "web") == 0 ? web_find(argv[2], strlen(argv[2]), &entry)
                                      : app_find(argv[2], strlen(argv[2]), &entry)))
        return 1;
    if (argc == 4)
        return entry.gzip_data != NULL && fwrite(entry.gzip_data, 1, entry.gzip_size, stdout) == entry.gzip_size ? 0 : 3;
    return fwrite(entry.data, 1, entry.size, stdout) == entry.size ? 0 : 3;
}
