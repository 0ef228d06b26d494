/* What an HTTP server answers to a GET or HEAD of a collection embedded by
 * hexarray, with no HTTP library: hexarray_http_resolve() reads a request's
 * method, target and headers, finds the entry in any collection through its
 * hexarray_collection, and gives the status, which bytes to send and the
 * values of the answer's headers. It allocates nothing and does no I/O; the
 * server's own code sends what it says.
 *
 *   hexarray_http_request request;        (each field a pointer and a length, NULL where absent)
 *   hexarray_http_answer answer;
 *   hexarray_http_resolve(&site_collection, &request, &answer);
 *
 * Only a name of the collection can answer: a path is decoded (%XX), and
 * refused before any lookup where it holds a 0 byte, raw or escaped, a
 * backslash, raw or escaped, an empty part (but a folder's final /), a . or
 * .. part, a control character, or where it does not start with /.
 *
 * C89 that also compiles as C++.
 */
#ifndef HEXARRAY_HTTP_H
#define HEXARRAY_HTTP_H

#include <stddef.h>

#include "hexarray_collection.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A request's target is refused with 414 where its path, the part before
   any ?, is this long or longer (the leading / counted), as the webui
   example has refused it. */
#define HEXARRAY_HTTP_PATH_LIMIT 1024

/* The fields of a request, each a pointer to its bytes and their number;
   a NULL pointer where the request has no such header. A header that came
   over several lines is given as one list, the lines' values joined with
   ", ", as RFC 9110 5.3 allows. None need end in a 0. */
typedef struct hexarray_http_request {
    const char *method;          /* "GET", "HEAD", ... as sent: methods are case-sensitive */
    size_t method_size;
    const char *target;          /* as sent, undecoded: "/docs/%C3%BCber%20uns.html?v=2", or the
                                    absolute form "http://host/docs/" a client sends to a proxy */
    size_t target_size;
    const char *accept_encoding; /* Accept-Encoding */
    size_t accept_encoding_size;
    const char *if_none_match;   /* If-None-Match */
    size_t if_none_match_size;
    const char *range;           /* Range; pass NULL where the request has If-Range: the resolver
                                    does not compare it, and the whole is always a right answer */
    size_t range_size;
} hexarray_http_request;

/* Which bytes make the answer's content (answer.send). */
enum {
    HEXARRAY_HTTP_SEND_NOTHING = 0, /* a 304: no content */
    HEXARRAY_HTTP_SEND_DATA = 1,    /* entry.data + first, length bytes */
    HEXARRAY_HTTP_SEND_GZIP = 2,    /* entry.gzip_data + first, length bytes */
    HEXARRAY_HTTP_SEND_INFLATE = 3, /* the entry is stored compressed and the client takes no gzip:
                                       read it whole with collection->read into a buffer of
                                       entry.size bytes, then send buffer + first, length bytes */
    HEXARRAY_HTTP_SEND_MESSAGE = 4  /* answer.message, length bytes: the short text of a refusal */
};

/* Sizes of the answer's buffers, each with its final 0. */
#define HEXARRAY_HTTP_ETAG_SIZE 72           /* a quote, 64 hex digits, "-gzip", a quote */
#define HEXARRAY_HTTP_TYPE_SIZE 256          /* the media type and "; charset=utf-8" */
#define HEXARRAY_HTTP_RANGE_SIZE 64          /* "bytes FIRST-LAST/SIZE" */
#define HEXARRAY_HTTP_LOCATION_SIZE (2 * HEXARRAY_HTTP_PATH_LIMIT)

/* What to answer. A header whose value is a NULL pointer or an empty
   buffer is left out of the answer. */
typedef struct hexarray_http_answer {
    int status;                  /* 200, 206, 301, 304, 400, 404, 405, 414 or 416 */
    int send;                    /* HEXARRAY_HTTP_SEND_... */
    int body;                    /* 1: send the content; 0: headers only (HEAD, 304), with
                                    Content-Length the length a GET's content has */
    int found;                   /* 1 where entry is filled: 200, 206, 304 and 416 */
    hexarray_entry entry;        /* the entry that answers, as the collection's find gave it */
    size_t first;                /* where the content starts in the bytes that send names */
    size_t length;               /* its length: Content-Length (0 for a 304) */
    size_t representation_size;  /* the length of the whole representation chosen (the file's,
                                    or its gzip'd bytes'): what a 304 may give as
                                    Content-Length, RFC 9110 8.6 */
    const char *message;         /* the text of a refusal (send == HEXARRAY_HTTP_SEND_MESSAGE) */
    char content_type[HEXARRAY_HTTP_TYPE_SIZE];   /* Content-Type: with "; charset=utf-8" for text */
    const char *content_type_options;             /* X-Content-Type-Options: "nosniff" */
    const char *content_encoding;                 /* Content-Encoding: "gzip" */
    char etag[HEXARRAY_HTTP_ETAG_SIZE];           /* ETag: "<sha256>" or "<sha256>-gzip", quoted */
    const char *cache_control;                    /* Cache-Control: "no-cache" */
    const char *vary;                             /* Vary: "Accept-Encoding", where the entry
                                                     has gzip'd bytes */
    const char *accept_ranges;                    /* Accept-Ranges: "bytes" */
    char content_range[HEXARRAY_HTTP_RANGE_SIZE]; /* Content-Range: of a 206 and a 416 */
    char location[HEXARRAY_HTTP_LOCATION_SIZE];   /* Location: of a 301, the path with its /
                                                     and the query as sent */
    const char *allow;                            /* Allow: of a 405, "GET, HEAD" */
} hexarray_http_answer;

/* Fills *answer for the request, and returns its status:
     405  a method other than GET and HEAD;
     400  a target that is not a path of the collection's (above), or a query
          with a control character;
     414  a path HEXARRAY_HTTP_PATH_LIMIT bytes long or longer, or a 301's
          Location that does not fit in its field;
     404  no entry of that name; a path ending in / (or "/") names the folder's
          index.html;
     301  a path that names a folder without its final /: Location is the path
          with it, the query kept;
     304  If-None-Match lists the chosen representation's tag, or is *;
     206  a GET with a single satisfiable byte range (bytes=A-B, A-, -N) of the
          chosen representation; 416 where it is unsatisfiable, with the
          Content-Range "bytes", an asterisk, "/SIZE"; several ranges, or a
          Range it cannot read, get the whole;
     200  the entry.
   The representation is the file's gzip'd bytes where the entry has them
   and Accept-Encoding takes gzip (gzip or x-gzip in any case, or *, with a
   q above 0; the last mention of each counts), else the file's bytes,
   inflated by the caller where the entry holds only its gzip'd ones. */
int hexarray_http_resolve(const hexarray_collection *collection, const hexarray_http_request *request,
                          hexarray_http_answer *answer);

#ifdef __cplusplus
}
#endif

#endif
