/* hexarray_http_resolve(): what an HTTP server answers to a request for a
 * collection's entry (hexarray_http.h). C89 that also compiles as C++: the
 * file is copied beside a collection's header and built with the project's
 * flags, whatever its language and standard.
 */
#include "hexarray_http.h"

#include <string.h>

static const char index_name[] = "index.html";
#define INDEX_SIZE (sizeof index_name - 1)

static const char text_plain[] = "text/plain; charset=utf-8";

static int is_space(char c) { return c == ' ' || c == '\t'; }

static int lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

/* Whether the size bytes at p are word's, in either case. */
static int same_caseless(const char *p, size_t size, const char *word) {
    size_t i;
    if (strlen(word) != size) return 0;
    for (i = 0; i < size; ++i)
        if (lower(p[i]) != lower(word[i])) return 0;
    return 1;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* The bytes no request target holds (RFC 9112 3.2), the 0 among them: one
   would end the path where C strings are used, and a CR or LF in a query
   copied into Location would end the header. */
static int has_control(const char *p, size_t size) {
    size_t i;
    for (i = 0; i < size; ++i)
        if ((unsigned char)p[i] < 0x20 || p[i] == 0x7f) return 1;
    return 0;
}

/* Decodes a path (its leading / left out) into name, which holds at least
   size bytes, and gives its length in *name_size; or returns 0 where the
   path is none of the collection's names could have. */
static int decode_path(const char *path, size_t size, char *name, size_t *name_size) {
    size_t i, n = 0, start, end;
    for (i = 0; i < size; ++i) {
        int c = (unsigned char)path[i];
        if (c == '%') {
            const int high = i + 1 < size ? hex_digit(path[i + 1]) : -1;
            const int low = high >= 0 && i + 2 < size ? hex_digit(path[i + 2]) : -1;
            /* %00 too: a name holds no 0 byte, and a C string would end at it. */
            if (low < 0 || high + low == 0) return 0;
            c = high * 16 + low;
            i += 2;
        }
        if (c == '\\') return 0;
        name[n++] = (char)c;
    }
    /* Only the last part may be empty: that is a folder's trailing /. */
    for (start = 0; start <= n; start = end + 1) {
        size_t part;
        for (end = start; end < n && name[end] != '/'; ++end) continue;
        part = end - start;
        if ((part == 0 && end < n) || (part == 1 && name[start] == '.') ||
            (part == 2 && name[start] == '.' && name[start + 1] == '.'))
            return 0;
    }
    *name_size = n;
    return 1;
}

/* Whether a qvalue, the text after "q=", is 0: "0", "0.", "0.0" ... "0.000". */
static int zero_q(const char *p, const char *end) {
    if (p == end || *p != '0') return 0;
    ++p;
    if (p != end && *p == '.')
        for (++p; p != end && *p == '0'; ++p) continue;
    return p == end || *p == ';' || *p == ',' || is_space(*p);
}

/* Reads an Accept-Encoding list, codings with optional ;q= weights, into
   *gzip (gzip or x-gzip) and *any (*): 1 taken, 0 refused (q=0), and left
   as they are where not named; the last mention counts. */
static void read_codings(const char *p, const char *end, int *gzip, int *any) {
    for (;;) {
        const char *coding;
        int *slot, taken = 1;
        size_t length;
        while (p != end && (is_space(*p) || *p == ',')) ++p;
        if (p == end) return;
        for (coding = p; p != end && !is_space(*p) && *p != ';' && *p != ','; ++p) continue;
        length = (size_t)(p - coding);
        slot = same_caseless(coding, length, "gzip") || same_caseless(coding, length, "x-gzip")
                   ? gzip
                   : (length == 1 && *coding == '*' ? any : NULL);
        for (;;) {
            while (p != end && is_space(*p)) ++p;
            if (p == end || *p != ';') break;
            for (++p; p != end && is_space(*p); ++p) continue;
            if (end - p >= 2 && (*p == 'q' || *p == 'Q') && p[1] == '=') taken = !zero_q(p + 2, end);
            while (p != end && *p != ';' && *p != ',') ++p;
        }
        if (slot != NULL) *slot = taken;
        while (p != end && *p != ',') ++p;
    }
}

/* Reads an If-None-Match list into *listed (it holds the tag of the file's
   bytes, "<sha256>") and *listed_gzip (that of their gzip'd twin,
   "<sha256>-gzip", a representation of its own); * lists both. The
   comparison is weak, so W/"tag" matches too. */
static void read_tags(const char *p, const char *end, const char *sha256, int *listed, int *listed_gzip) {
    for (;;) {
        const char *close;
        size_t length;
        while (p != end && (is_space(*p) || *p == ',')) ++p;
        if (p == end) return;
        if (*p == '*') {
            *listed = *listed_gzip = 1;
            return;
        }
        if (end - p >= 2 && p[0] == 'W' && p[1] == '/') p += 2;
        if (p == end || *p != '"') return;
        close = (const char *)memchr(p + 1, '"', (size_t)(end - p - 1));
        if (close == NULL) return;
        length = (size_t)(close - p);
        if (length > 64 && memcmp(p + 1, sha256, 64) == 0) {
            *listed |= length == 65;
            *listed_gzip |= length == 70 && memcmp(p + 65, "-gzip", 5) == 0;
        }
        p = close + 1;
    }
}

/* A run of digits as a number, the largest size_t where it is larger
   (which is past any file's end); returns 0 where there is no digit. */
static int read_number(const char **p, const char *end, size_t *number) {
    const char *start = *p;
    size_t n = 0;
    const size_t most = (size_t)-1;
    for (; *p != end && **p >= '0' && **p <= '9'; ++*p) {
        const size_t digit = (size_t)(**p - '0');
        n = n > (most - digit) / 10 ? most : n * 10 + digit;
    }
    *number = n;
    return *p != start;
}

enum { RANGE_WHOLE = 0, RANGE_ONE = 1, RANGE_UNSATISFIABLE = 2 };

/* Reads a Range value (RFC 9110 14.1.2) against a representation of size
   bytes: RANGE_ONE and its first and last byte for a single satisfiable
   range; RANGE_UNSATISFIABLE; or RANGE_WHOLE where the whole is sent: a
   value it cannot read, another unit, several ranges (whose parts a
   multipart answer would carry, which this resolver does not make), a
   suffix of an empty representation (which no Content-Range can say). */
static int read_range(const char *p, const char *end, size_t size, size_t *first, size_t *last) {
    size_t a = 0, b = 0;
    int has_a, has_b;
    while (p != end && is_space(*p)) ++p;
    while (end != p && is_space(end[-1])) --end;
    if (end - p < 6 || !same_caseless(p, 5, "bytes") || p[5] != '=') return RANGE_WHOLE;
    p += 6;
    /* Empty elements of the list, ", ,", count for nothing (RFC 9110 5.6.1). */
    while (p != end && (is_space(*p) || *p == ',')) ++p;
    has_a = read_number(&p, end, &a);
    if (p == end || *p != '-') return RANGE_WHOLE;
    ++p;
    has_b = read_number(&p, end, &b);
    while (p != end && (is_space(*p) || *p == ',')) ++p;
    if (p != end || !(has_a || has_b) || (has_a && has_b && b < a)) return RANGE_WHOLE;
    if (!has_a) {
        if (b == 0) return RANGE_UNSATISFIABLE;
        if (size == 0) return RANGE_WHOLE;
        *first = b >= size ? 0 : size - b;
        *last = size - 1;
        return RANGE_ONE;
    }
    if (a >= size) return RANGE_UNSATISFIABLE;
    *first = a;
    *last = has_b && b < size ? b : size - 1;
    return RANGE_ONE;
}

/* Writes a number in decimal at out, and returns the end of what it wrote. */
static char *write_number(char *out, size_t number) {
    char digits[3 * sizeof(size_t)];
    size_t n = 0;
    do {
        digits[n++] = (char)('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (n != 0) *out++ = digits[--n];
    return out;
}

static int ends_with(const char *text, const char *end) {
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && memcmp(text + n - m, end, m) == 0;
}

/* The media types whose files are taken to be UTF-8: a collection's types
   carry no charset, and its table says nothing of a file's encoding. */
static int is_text(const char *mime) {
    return strncmp(mime, "text/", 5) == 0 || strcmp(mime, "application/javascript") == 0 ||
           strcmp(mime, "application/json") == 0 || strcmp(mime, "application/xml") == 0 ||
           ends_with(mime, "+json") || ends_with(mime, "+xml");
}

static void set_type(hexarray_http_answer *answer, const char *mime) {
    static const char charset[] = "; charset=utf-8";
    const size_t n = mime == NULL ? 0 : strlen(mime);
    if (mime == NULL || n == 0 || n >= sizeof answer->content_type) mime = "application/octet-stream";
    strcpy(answer->content_type, mime);
    if (is_text(mime) && strlen(mime) + sizeof charset <= sizeof answer->content_type)
        strcat(answer->content_type, charset);
}

static int refuse(hexarray_http_answer *answer, int status, const char *message) {
    answer->status = status;
    answer->send = HEXARRAY_HTTP_SEND_MESSAGE;
    answer->message = message;
    answer->length = strlen(message);
    strcpy(answer->content_type, text_plain);
    return status;
}

/* The entry's answer: 200, 206, 304 or 416. */
static int send_entry(hexarray_http_answer *answer, const hexarray_http_request *request, int get) {
    const hexarray_entry *entry = &answer->entry;
    int gzip_taken = -1, any_taken = -1, listed = 0, listed_gzip = 0, gzip;
    size_t first = 0, last = 0;
    char *out;
    if (request->accept_encoding != NULL)
        read_codings(request->accept_encoding, request->accept_encoding + request->accept_encoding_size, &gzip_taken,
                     &any_taken);
    if (request->if_none_match != NULL)
        read_tags(request->if_none_match, request->if_none_match + request->if_none_match_size, entry->sha256, &listed,
                  &listed_gzip);
    gzip = entry->gzip_data != NULL && (gzip_taken == 1 || (gzip_taken == -1 && any_taken == 1));
    answer->found = 1;
    answer->send = gzip ? HEXARRAY_HTTP_SEND_GZIP
                        : (entry->data == NULL ? HEXARRAY_HTTP_SEND_INFLATE : HEXARRAY_HTTP_SEND_DATA);
    answer->representation_size = gzip ? entry->gzip_size : entry->size;
    answer->etag[0] = '"';
    memcpy(answer->etag + 1, entry->sha256, 64);
    strcpy(answer->etag + 65, gzip ? "-gzip\"" : "\"");
    /* Names carry no version, so a client asks again each time, and mostly gets a 304. */
    answer->cache_control = "no-cache";
    if (entry->gzip_data != NULL) answer->vary = "Accept-Encoding";
    /* A 304 carries what a cache updates, and nothing that describes a body (RFC 9110 15.4.5). */
    if (gzip ? listed_gzip : listed) {
        answer->status = 304;
        answer->send = HEXARRAY_HTTP_SEND_NOTHING;
        answer->body = 0;
        return 304;
    }
    set_type(answer, entry->mime);
    answer->content_type_options = "nosniff";
    answer->accept_ranges = "bytes";
    answer->length = answer->representation_size;
    if (gzip) answer->content_encoding = "gzip";
    /* RFC 9110 14.2: a Range is read on a GET alone. */
    switch (get && request->range != NULL ? read_range(request->range, request->range + request->range_size,
                                                       answer->representation_size, &first, &last)
                                          : RANGE_WHOLE) {
    case RANGE_ONE:
        answer->status = 206;
        answer->first = first;
        answer->length = last - first + 1;
        out = answer->content_range;
        memcpy(out, "bytes ", 6);
        out = write_number(out + 6, first);
        *out++ = '-';
        out = write_number(out, last);
        *out++ = '/';
        *write_number(out, answer->representation_size) = '\0';
        break;
    case RANGE_UNSATISFIABLE:
        /* The message is sent as it is, never gzip'd. */
        refuse(answer, 416, "The range is not within the file.\n");
        answer->content_encoding = NULL;
        out = answer->content_range;
        memcpy(out, "bytes */", 8);
        *write_number(out + 8, answer->representation_size) = '\0';
        break;
    default:
        answer->status = 200;
    }
    return answer->status;
}

/* Hidden from the dynamic linker, as a collection's functions are, unless
   the build says HEXARRAY_HTTP_EXPORT=1 (CMake: hexarray_http(target EXPORT)). */
#if !defined(HEXARRAY_HTTP_EXPORT) || !HEXARRAY_HTTP_EXPORT
#if defined(__GNUC__) && !defined(_WIN32) && !defined(__CYGWIN__)
__attribute__((visibility("hidden")))
#endif
#endif
int hexarray_http_resolve(const hexarray_collection *collection, const hexarray_http_request *request,
                          hexarray_http_answer *answer) {
    /* A folder's path, less its /, is looked up with index.html after it. */
    char name[HEXARRAY_HTTP_PATH_LIMIT + INDEX_SIZE];
    const char *path = request->target, *query = NULL, *end;
    size_t path_size, query_size = 0, name_size = 0, below = 0;
    int get, found;
    memset(answer, 0, sizeof *answer);
    get = request->method != NULL && request->method_size == 3 && memcmp(request->method, "GET", 3) == 0;
    if (!get && !(request->method != NULL && request->method_size == 4 && memcmp(request->method, "HEAD", 4) == 0)) {
        answer->allow = "GET, HEAD";
        answer->body = 1;
        return refuse(answer, 405, "Only GET and HEAD are served here.\n");
    }
    /* HEAD is a GET whose content stays unsent. */
    answer->body = get;
    if (path == NULL) return refuse(answer, 400, "The path is not one this server takes.\n");
    end = path + request->target_size;
    /* The whole URL, as a client sends it to a proxy, names the path that follows the host. */
    if (request->target_size >= 7 && same_caseless(path, 7, "http://")) {
        for (path += 7; path != end && *path != '/' && *path != '?'; ++path) continue;
        if (path == end || *path == '?') {
            query = path;
            path = "/";
        }
    }
    if (query == NULL) {
        query = (const char *)memchr(path, '?', (size_t)(end - path));
        if (query == NULL) query = end;
        path_size = (size_t)(query - path);
    } else {
        path_size = 1;
    }
    query_size = (size_t)(end - query);
    if (path_size == 0 || path[0] != '/') return refuse(answer, 400, "The path is not one this server takes.\n");
    if (path_size >= HEXARRAY_HTTP_PATH_LIMIT) return refuse(answer, 414, "The path is too long.\n");
    if (has_control(path, path_size) || has_control(query, query_size) ||
        !decode_path(path + 1, path_size - 1, name, &name_size))
        return refuse(answer, 400, "The path is not one this server takes.\n");
    if (name_size == 0 || name[name_size - 1] == '/') {
        memcpy(name + name_size, index_name, INDEX_SIZE);
        found = collection->find(name, name_size + INDEX_SIZE, &answer->entry);
    } else if (!(found = collection->find(name, name_size, &answer->entry))) {
        collection->list(name, name_size, &below);
        if (below != 0) {
            /* A folder's index links relative to the folder, so its URL gets the / a browser resolves them by. */
            if (path_size + 1 + query_size >= sizeof answer->location)
                return refuse(answer, 414, "The path is too long.\n");
            memcpy(answer->location, path, path_size);
            answer->location[path_size] = '/';
            memcpy(answer->location + path_size + 1, query, query_size);
            answer->location[path_size + 1 + query_size] = '\0';
            return refuse(answer, 301, "Moved to the folder's URL.\n");
        }
    }
    if (!found) {
        memset(&answer->entry, 0, sizeof answer->entry);
        return refuse(answer, 404, "Not found.\n");
    }
    return send_entry(answer, request, get);
}
