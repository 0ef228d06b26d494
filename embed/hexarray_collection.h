/* The entry of a collection of files embedded by hexarray, and the functions
 * of a collection, one type each for every collection:
 * hexarray_embed_collection() in CMake, and Meson's and Make's rules through
 * hexarray-embed, copy it beside each collection's header.
 */
#ifndef HEXARRAY_COLLECTION_H
#define HEXARRAY_COLLECTION_H

#include <stddef.h>

/* The hash's 65 bytes leave the entry short of its alignment, as they must. */
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wpadded"
#endif
/* What a lookup fills in: the table itself holds no pointer, so that a
   program loads it with no relocation to apply. */
typedef struct hexarray_entry {
    const char *name;                 /* the file's path in the collection, such as "css/site.css", then a 0 */
    size_t name_size;                 /* its length without the 0 */
    const unsigned char *data;        /* the file's bytes then one 0; a null pointer where the collection is
                                         stored compressed and this entry holds only its gzip'd bytes (read
                                         it with NAME_read) */
    size_t size;                      /* the file's length, however it is stored */
    const unsigned char *gzip_data;   /* the file gzip'd at build time, for Content-Encoding: gzip, or a
                                         null pointer where that is not smaller or not asked for */
    size_t gzip_size;                 /* its length, or 0 */
    const char *mime;                 /* its media type by the name's extension, such as "text/html" */
    char sha256[65];                  /* the file's SHA-256: 64 lower-case hex digits, for an ETag, then a 0 */
} hexarray_entry;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

/* What NAME_read answers. */
enum { HEXARRAY_READ_OK = 0, HEXARRAY_READ_SHORT_BUFFER = 1, HEXARRAY_READ_CORRUPT = 2, HEXARRAY_READ_NO_MEMORY = 3 };

/* One collection's functions, for code (the C++ view, a resolver) that
   takes any collection. */
typedef struct hexarray_collection {
    size_t count;
    int (*entry)(size_t index, hexarray_entry *entry);
    int (*find)(const char *path, size_t path_size, hexarray_entry *entry);
    size_t (*list)(const char *dir, size_t dir_size, size_t *count);
    int (*read)(const hexarray_entry *entry, void *buffer, size_t buffer_size);
} hexarray_collection;

#endif
