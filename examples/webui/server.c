/* webui PORT [ADDRESS]: serves the embedded collection "site" over HTTP on
 * the IPv4 ADDRESS, 127.0.0.1 unless given (PORT 0 takes a free one), prints
 * the URL it serves on, and runs until SIGINT or SIGTERM.
 *
 * Every byte it sends is an entry's, or a short message of its own: it opens
 * no file at all, so no path, however it is spelled, can reach one. The paths
 * it refuses (bad escapes, %00, empty, . and .. parts, backslashes) would
 * only miss in the lookup; they are refused first so that the answer says why.
 */
#define _POSIX_C_SOURCE 200809L

#include <arpa/inet.h>
#include <microhttpd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "site.h"

/* Request paths are shorter than this, their / counted; a folder's, less
   its /, is looked up with "index.html" after it, in name[] of handle(). */
enum { PATH_LIMIT = 1024 };
static const char index_name[] = "index.html";

/* A short plain-text answer, with one more header where one is named. */
static enum MHD_Result reply(struct MHD_Connection *connection, unsigned int status, const char *text,
                             const char *header, const char *value) {
    /* MHD 0.9.75 takes a buffer as void *, and does not write to a PERSISTENT one. */
    struct MHD_Response *response = MHD_create_response_from_buffer(strlen(text), (void *)text, MHD_RESPMEM_PERSISTENT);
    if (response == NULL) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    if (header != NULL) MHD_add_response_header(response, header, value);
    const enum MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

/* MHD would decode the path's escapes before the handler sees it, turning
   %00 into the path's end and passing bad escapes through; decode_path does
   it instead, to refuse both. */
static size_t keep_escapes(void *cls, struct MHD_Connection *connection, char *text) {
    (void)cls;
    (void)connection;
    return strlen(text);
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Decodes the request's path, less its leading /, into name and gives its
   length in *size; or gives the status that refuses the path. */
static unsigned int decode_path(const char *url, char *name, size_t *size) {
    size_t n = 0;
    if (url[0] != '/') return MHD_HTTP_BAD_REQUEST;
    if (strlen(url) >= PATH_LIMIT) return MHD_HTTP_URI_TOO_LONG;
    for (const char *p = url + 1; *p != '\0'; ++p) {
        int c = (unsigned char)*p;
        if (c == '%') {
            const int high = hex_digit(p[1]), low = high < 0 ? -1 : hex_digit(p[2]);
            if (low < 0 || high + low == 0) return MHD_HTTP_BAD_REQUEST;
            c = high * 16 + low;
            p += 2;
        }
        if (c == '\\') return MHD_HTTP_BAD_REQUEST;
        name[n++] = (char)c;
    }
    /* Only the last part may be empty: that is a folder's trailing /. */
    for (size_t start = 0, end; start <= n; start = end + 1) {
        for (end = start; end < n && name[end] != '/'; ++end) continue;
        const size_t part = end - start;
        if ((part == 0 && end < n) || (part == 1 && name[start] == '.') ||
            (part == 2 && name[start] == '.' && name[start + 1] == '.'))
            return MHD_HTTP_BAD_REQUEST;
    }
    *size = n;
    return 0;
}

/* What the request's headers ask of an entry. Codings: 1 taken, 0 refused
   (q=0), -1 not named. */
struct asked {
    const char *sha256;
    int listed, listed_gzip, gzip, any;
};

/* Whether a qvalue, the text after "q=", is 0: "0", "0.", "0.0" ... "0.000". */
static int zero_q(const char *q) {
    if (*q++ != '0') return 0;
    if (*q == '.') q += 1 + strspn(q + 1, "0");
    return *q == '\0' || *q == ';' || *q == ',' || *q == ' ' || *q == '\t';
}

/* Reads an Accept-Encoding list: codings with optional ;q= weights. */
static void read_codings(const char *p, struct asked *asked) {
    while (*(p += strspn(p, " \t,")) != '\0') {
        const size_t length = strcspn(p, " \t;,");
        int *coding = (length == 4 && strncasecmp(p, "gzip", 4) == 0) || (length == 6 && strncasecmp(p, "x-gzip", 6) == 0)
                          ? &asked->gzip
                          : (length == 1 && *p == '*' ? &asked->any : NULL);
        int taken = 1;
        for (p += length; *(p += strspn(p, " \t")) == ';'; p += strcspn(p, ";,")) {
            p += 1 + strspn(p + 1, " \t");
            if ((*p == 'q' || *p == 'Q') && p[1] == '=') taken = !zero_q(p + 2);
        }
        if (coding != NULL) *coding = taken;
        p += strcspn(p, ",");
    }
}

/* Whether an If-None-Match list holds the tag of the entry's bytes, its
   hash, or that of their gzip'd twin, the hash with "-gzip" (a
   representation of its own), or is *: weak comparison, so W/"tag" matches
   too. */
static void read_tags(const char *p, struct asked *asked) {
    while (*(p += strspn(p, " \t,")) != '\0') {
        if (*p == '*') {
            asked->listed = asked->listed_gzip = 1;
            return;
        }
        if (strncmp(p, "W/", 2) == 0) p += 2;
        const char *end = *p == '"' ? strchr(p + 1, '"') : NULL;
        if (end == NULL) return;
        if (end - p > 64 && memcmp(p + 1, asked->sha256, 64) == 0) {
            asked->listed |= end - p == 65;
            asked->listed_gzip |= end - p == 70 && memcmp(p + 65, "-gzip", 5) == 0;
        }
        p = end + 1;
    }
}

/* Each request header in turn, so that a list split over several lines is read whole. */
static enum MHD_Result read_header(void *cls, enum MHD_ValueKind kind, const char *key, const char *value) {
    struct asked *asked = cls;
    (void)kind;
    if (value == NULL) return MHD_YES;
    if (strcasecmp(key, MHD_HTTP_HEADER_IF_NONE_MATCH) == 0) read_tags(value, asked);
    if (strcasecmp(key, MHD_HTTP_HEADER_ACCEPT_ENCODING) == 0) read_codings(value, asked);
    return MHD_YES;
}

static int ends_with(const char *text, const char *end) {
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && memcmp(text + n - m, end, m) == 0;
}

/* The types whose text the site holds as UTF-8; the collection's types carry no charset. */
static int is_text(const char *mime) {
    return strncmp(mime, "text/", 5) == 0 || strcmp(mime, "application/javascript") == 0 ||
           strcmp(mime, "application/json") == 0 || strcmp(mime, "application/xml") == 0 ||
           ends_with(mime, "+json") || ends_with(mime, "+xml");
}

/* The body of a response that MHD sends without one, a HEAD's or a 304's,
   of an entry stored gzip'd alone: it has the file's length, so that the
   headers say what a GET would get, and no bytes, which MHD never asks for. */
static ssize_t no_body(void *cls, uint64_t position, char *buffer, size_t size) {
    (void)cls;
    (void)position;
    (void)buffer;
    (void)size;
    return MHD_CONTENT_READER_END_WITH_ERROR;
}

/* The response for the file's own bytes: where they are, never copied; or,
   where the collection holds the entry gzip'd alone, inflated into a buffer
   that the response frees, for a GET alone. */
static struct MHD_Response *file_response(const hexarray_entry *entry, int body) {
    if (entry->data != NULL)
        return MHD_create_response_from_buffer(entry->size, (void *)entry->data, MHD_RESPMEM_PERSISTENT);
    if (!body) return MHD_create_response_from_callback(entry->size, 4096, no_body, NULL, NULL);
    void *bytes = malloc(entry->size);
    if (bytes == NULL || site_read(entry, bytes, entry->size) != HEXARRAY_READ_OK) {
        free(bytes);
        return NULL;
    }
    struct MHD_Response *response = MHD_create_response_from_buffer(entry->size, bytes, MHD_RESPMEM_MUST_FREE);
    if (response == NULL) free(bytes);
    return response;
}

static enum MHD_Result send_entry(struct MHD_Connection *connection, const hexarray_entry *entry, int head) {
    struct asked asked = {entry->sha256, 0, 0, -1, -1};
    MHD_get_connection_values(connection, MHD_HEADER_KIND, read_header, &asked);
    const int gzip = entry->gzip_data != NULL && (asked.gzip == 1 || (asked.gzip == -1 && asked.any == 1));
    const int not_modified = gzip ? asked.listed_gzip : asked.listed;
    /* The gzip'd bytes are sent where they are, never copied, whichever way
       the collection holds them. A 304 takes a body of the representation's
       length too: MHD sends no byte of it, only the length, which RFC 9110
       allows there, where an empty body would have it say 0. */
    struct MHD_Response *response =
        gzip ? MHD_create_response_from_buffer(entry->gzip_size, (void *)entry->gzip_data, MHD_RESPMEM_PERSISTENT)
             : file_response(entry, !head && !not_modified);
    if (response == NULL)
        return reply(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "The file could not be read.\n", NULL, NULL);
    char etag[72], type[256];
    snprintf(etag, sizeof etag, gzip ? "\"%s-gzip\"" : "\"%s\"", entry->sha256);
    MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, etag);
    /* Names carry no version, so a client asks again each time, and mostly gets a 304. */
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    if (entry->gzip_data != NULL) MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, "Accept-Encoding");
    if (!not_modified) {
        const int typed = is_text(entry->mime) &&
                          (size_t)snprintf(type, sizeof type, "%s; charset=utf-8", entry->mime) < sizeof type;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, typed ? type : entry->mime);
        MHD_add_response_header(response, MHD_HTTP_HEADER_X_CONTENT_TYPE_OPTIONS, "nosniff");
        if (gzip) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
    }
    const enum MHD_Result result =
        MHD_queue_response(connection, not_modified ? MHD_HTTP_NOT_MODIFIED : MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}

static enum MHD_Result handle(void *cls, struct MHD_Connection *connection, const char *url, const char *method,
                              const char *version, const char *upload_data, size_t *upload_data_size,
                              void **request) {
    (void)cls;
    (void)version;
    (void)upload_data;
    /* Answered at the first call, with the headers alone: MHD then closes
       the connection rather than read a body that no one wants. */
    if (strcmp(method, MHD_HTTP_METHOD_GET) != 0 && strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
        return reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD are served here.\n",
                     MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    /* The rest at the call after the whole request, so that the connection stays open for the next. */
    if (*request == NULL) {
        *request = connection;
        return MHD_YES;
    }
    if (*upload_data_size != 0) {
        *upload_data_size = 0;
        return MHD_YES;
    }
    /* The whole URL, as a client sends it to a proxy, names the path that follows the host. */
    if (strncasecmp(url, "http://", 7) == 0 && (url = strchr(url + 7, '/')) == NULL) url = "/";
    char name[PATH_LIMIT + sizeof index_name];
    size_t size = 0;
    const unsigned int refused = decode_path(url, name, &size);
    if (refused == MHD_HTTP_URI_TOO_LONG) return reply(connection, refused, "The path is too long.\n", NULL, NULL);
    if (refused != 0) return reply(connection, refused, "The path is not one this server takes.\n", NULL, NULL);
    hexarray_entry entry;
    int found;
    if (size == 0 || name[size - 1] == '/') {
        memcpy(name + size, index_name, sizeof index_name - 1);
        found = site_find(name, size + sizeof index_name - 1, &entry);
    } else if (!(found = site_find(name, size, &entry)) && site_list(name, size, NULL) != site_count) {
        /* A folder's index links relative to the folder, so its URL gets the / a browser resolves them by. */
        char location[PATH_LIMIT + 1];
        snprintf(location, sizeof location, "%s/", url);
        return reply(connection, MHD_HTTP_MOVED_PERMANENTLY, "Moved to the folder's URL.\n", MHD_HTTP_HEADER_LOCATION,
                     location);
    }
    if (!found) return reply(connection, MHD_HTTP_NOT_FOUND, "Not found.\n", NULL, NULL);
    return send_entry(connection, &entry, strcmp(method, MHD_HTTP_METHOD_HEAD) == 0);
}

int main(int argc, char **argv) {
    const char *address_text = argc == 3 ? argv[2] : "127.0.0.1";
    char *end = NULL;
    const unsigned long port = argc >= 2 ? strtoul(argv[1], &end, 10) : 0;
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    if (argc < 2 || argc > 3 || argv[1][0] == '\0' || *end != '\0' || port > 65535 ||
        inet_pton(AF_INET, address_text, &address.sin_addr) != 1) {
        fprintf(stderr, "usage: webui PORT [IPV4-ADDRESS]   (PORT 0: any free port; 127.0.0.1 by default)\n");
        return 2;
    }
    /* Blocked before MHD starts its threads, which inherit the mask, so that sigwait alone takes them. */
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, NULL);
    struct MHD_Daemon *server =
        MHD_start_daemon(MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG, (uint16_t)port, NULL, NULL, handle, NULL,
                         MHD_OPTION_SOCK_ADDR, (struct sockaddr *)&address, MHD_OPTION_UNESCAPE_CALLBACK,
                         keep_escapes, NULL, MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
    const union MHD_DaemonInfo *bound = server ? MHD_get_daemon_info(server, MHD_DAEMON_INFO_BIND_PORT) : NULL;
    if (bound == NULL) {
        fprintf(stderr, "webui: cannot serve on %s port %lu\n", address_text, port);
        return 1;
    }
    printf("serving %zu files on http://%s:%u/\n", site_count, address_text, (unsigned int)bound->port);
    fflush(stdout);
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    MHD_stop_daemon(server);
    return 0;
}
