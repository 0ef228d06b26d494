/* The read API of this round's collections (hexarray_entry with data NULL
 * for an entry stored compressed, and hexarray_collection), as
 * embed/hexarray_collection.h is to declare it; the HTTP resolver's test and
 * fuzz target are built with it forced in (-include) until that header
 * does, and its guard then keeps the older one out. Delete it, and the
 * -include, once embed/hexarray_collection.h declares hexarray_collection.
 */
#ifndef HEXARRAY_COLLECTION_H
#define HEXARRAY_COLLECTION_H

#include <stddef.h>

typedef struct hexarray_entry {
    const char *name;
    size_t name_size;
    const unsigned char *data;
    size_t size;
    const unsigned char *gzip_data;
    size_t gzip_size;
    const char *mime;
    char sha256[65];
} hexarray_entry;

/* The contract fixes these as a C enum. */
enum { /* NOLINT(performance-enum-size) */ HEXARRAY_READ_OK = 0, HEXARRAY_READ_SHORT_BUFFER = 1, HEXARRAY_READ_CORRUPT = 2,
       HEXARRAY_READ_NO_MEMORY = 3 };

typedef struct hexarray_collection {
    size_t count;
    int (*entry)(size_t index, hexarray_entry *entry);
    int (*find)(const char *path, size_t path_size, hexarray_entry *entry);
    size_t (*list)(const char *dir, size_t dir_size, size_t *count);
    int (*read)(const hexarray_entry *entry, void *buffer, size_t buffer_size);
} hexarray_collection;

#endif
