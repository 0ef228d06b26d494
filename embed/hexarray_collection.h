/* The entry of a collection of files embedded by hexarray, one type for
 * every collection: hexarray_embed_collection() in CMake, and Meson's and
 * Make's rules through hexarray-embed, copy it beside each collection's header.
 */
#ifndef HEXARRAY_COLLECTION_H
#define HEXARRAY_COLLECTION_H

#include <stddef.h>

typedef struct hexarray_entry {
    const char *name;          /* the file's path in the collection, such as "css/site.css", then a 0 */
    size_t name_size;          /* the length of the name, without the 0 */
    const unsigned char *data; /* the file's bytes, then one 0 that the size does not count */
    size_t size;               /* the file's length */
    const char *sha256;        /* its SHA-256 as 64 lower-case hexadecimal digits, for an ETag */
    const char *mime;          /* its media type by the name's extension, such as "text/html" */
    const unsigned char *gzip_data; /* the file gzip'd at build time, for Content-Encoding: gzip,
                                       or a null pointer where that is not smaller or not asked for */
    size_t gzip_size;          /* the length of gzip_data, or 0 */
} hexarray_entry;

#endif
