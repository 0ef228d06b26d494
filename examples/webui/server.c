/* webui PORT [ADDRESS]: serves the embedded collection "site" over HTTP on
 * the IPv4 ADDRESS, 127.0.0.1 unless given (PORT 0 takes a free one), prints
 * the URL it serves on, and runs until SIGINT or SIGTERM.
 *
 * hexarray_http_resolve() decides every answer; this file is libmicrohttpd
 * around it: the request's fields in, the bytes it names out, the limits a
 * client cannot stretch, and one access-log line per request on stderr.
 * It opens no file at all, so no path, however it is spelled, can reach one.
 */
#define _POSIX_C_SOURCE 200809L

#include <arpa/inet.h>
#include <microhttpd.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>

#include "hexarray_http.h"
#include "site.h"

/* A client address may hold PER_ADDRESS connections, more are closed as
   they come; all clients together CONNECTIONS, past which MHD accepts none
   and they wait in the kernel's queue (so it is well above what a few
   addresses can take). A request must come in and its answer go out within
   DEADLINE seconds, however slowly it trickles; a kept-alive connection
   idles IDLE seconds. */
enum { CONNECTIONS = 1000, PER_ADDRESS = 8, DEADLINE = 10, IDLE = 10, HEADER_LIMIT = 4096 };

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Each open connection, in a list that the main thread sweeps each second
   for the overdue ones; MHD's thread unlinks one before it closes its socket. */
struct open_connection {
    struct open_connection *next, *previous;
    int fd;
    double start;  /* when its current request began: when it opened, or the last one ended */
    char address[INET_ADDRSTRLEN];  /* the client's, for the log */
};
static struct open_connection open_list = {&open_list, &open_list, -1, 0, ""};
static pthread_mutex_t open_lock = PTHREAD_MUTEX_INITIALIZER;

static void notify_connection(void *cls, struct MHD_Connection *connection, void **context,
                              enum MHD_ConnectionNotificationCode code) {
    struct open_connection *open = *context;
    (void)cls;
    pthread_mutex_lock(&open_lock);
    if (code == MHD_CONNECTION_NOTIFY_STARTED && (open = malloc(sizeof *open)) != NULL) {
        open->fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
        open->start = now();
        /* From the socket itself: MHD 1.0.1 gives no client address after the request. */
        struct sockaddr_in peer;
        socklen_t size = sizeof peer;
        if (getpeername(open->fd, (struct sockaddr *)&peer, &size) != 0 || peer.sin_family != AF_INET ||
            inet_ntop(AF_INET, &peer.sin_addr, open->address, sizeof open->address) == NULL)
            strcpy(open->address, "-");
        open->next = open_list.next, open->previous = &open_list;
        open_list.next->previous = open, open_list.next = open;
        *context = open;
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED && open != NULL) {
        open->previous->next = open->next, open->next->previous = open->previous;
        free(open);
    }
    pthread_mutex_unlock(&open_lock);
}

/* Ends each connection whose request is past the deadline: MHD's timeout
   counts idle time alone, which a byte every few seconds keeps at 0. The
   shutdown makes MHD read the end and close the connection itself. */
static void sweep(void) {
    const double t = now();
    pthread_mutex_lock(&open_lock);
    for (struct open_connection *open = open_list.next; open != &open_list; open = open->next)
        if (t - open->start > (double)DEADLINE && open->fd >= 0) {
            shutdown(open->fd, SHUT_RDWR);
            fprintf(stderr, "%s - - closed at the %d s deadline\n", open->address, DEADLINE);
            open->fd = -1;
        }
    pthread_mutex_unlock(&open_lock);
}

/* One request: its target as sent (the query kept), the headers the
   resolver reads, each list over several lines joined with ", ", and what
   the log line says. */
struct request {
    char *target;
    char accept_encoding[HEADER_LIMIT], if_none_match[HEADER_LIMIT], range[HEADER_LIMIT];
    char method[16];
    int if_range, started, status;
    size_t bytes;
    double start;
};

/* MHD would decode the path's escapes itself, %00 included; the resolver does. */
static size_t keep_escapes(void *cls, struct MHD_Connection *connection, char *text) {
    (void)cls, (void)connection;
    return strlen(text);
}

static void *begin_request(void *cls, const char *uri, struct MHD_Connection *connection) {
    struct request *request = calloc(1, sizeof *request);
    (void)cls, (void)connection;
    if (request != NULL && (request->target = strdup(uri)) == NULL) free(request), request = NULL;
    if (request != NULL) request->start = now();
    return request;
}

static void join(char *list, const char *value) {
    const size_t n = strlen(list);
    snprintf(list + n, HEADER_LIMIT - n, "%s%s", n != 0 ? ", " : "", value);
}

static enum MHD_Result read_header(void *cls, enum MHD_ValueKind kind, const char *key, const char *value) {
    struct request *request = cls;
    (void)kind;
    if (value == NULL) return MHD_YES;
    if (strcasecmp(key, MHD_HTTP_HEADER_ACCEPT_ENCODING) == 0) join(request->accept_encoding, value);
    if (strcasecmp(key, MHD_HTTP_HEADER_IF_NONE_MATCH) == 0) join(request->if_none_match, value);
    if (strcasecmp(key, MHD_HTTP_HEADER_RANGE) == 0) join(request->range, value);
    if (strcasecmp(key, MHD_HTTP_HEADER_IF_RANGE) == 0) request->if_range = 1;
    return MHD_YES;
}

/* The body of a HEAD or 304 of an entry held gzip'd alone: its length, no byte, which MHD never asks for. */
static ssize_t no_body(void *cls, uint64_t position, char *buffer, size_t size) {
    (void)cls, (void)position, (void)buffer, (void)size;
    return MHD_CONTENT_READER_END_WITH_ERROR;
}

/* The response for what the answer names: the bytes where they are, never
   copied; an entry held gzip'd alone inflated, for a GET, into a buffer
   that the response frees. A 304's body has the representation's length,
   which MHD says and never sends, as RFC 9110 allows. */
static struct MHD_Response *body(const hexarray_http_answer *answer) {
    const hexarray_entry *entry = &answer->entry;
    int send = answer->send;
    size_t first = answer->first, length = answer->length;
    if (send == HEXARRAY_HTTP_SEND_NOTHING) {  /* the representation the tag names: "<sha256>-gzip" or "<sha256>" */
        send = answer->etag[65] == '-' ? HEXARRAY_HTTP_SEND_GZIP
                                       : (entry->data ? HEXARRAY_HTTP_SEND_DATA : HEXARRAY_HTTP_SEND_INFLATE);
        length = answer->representation_size;
    }
    const void *bytes = send == HEXARRAY_HTTP_SEND_MESSAGE ? (const void *)answer->message
                        : send == HEXARRAY_HTTP_SEND_GZIP  ? (const void *)entry->gzip_data
                                                           : (const void *)entry->data;
    if (send != HEXARRAY_HTTP_SEND_INFLATE)  /* MHD 0.9.75 takes void *, and writes to no PERSISTENT buffer. */
        return MHD_create_response_from_buffer(length, (void *)((const char *)bytes + first), MHD_RESPMEM_PERSISTENT);
    if (!answer->body || answer->status == 304) return MHD_create_response_from_callback(length, 4096, no_body, NULL, NULL);
    unsigned char *inflated = malloc(entry->size);
    if (inflated == NULL || site_read(entry, inflated, entry->size) != HEXARRAY_READ_OK) return free(inflated), NULL;
    memmove(inflated, inflated + first, length);
    struct MHD_Response *response = MHD_create_response_from_buffer(length, inflated, MHD_RESPMEM_MUST_FREE);
    if (response == NULL) free(inflated);
    return response;
}

static enum MHD_Result handle(void *cls, struct MHD_Connection *connection, const char *url, const char *method,
                              const char *version, const char *upload_data, size_t *upload_data_size,
                              void **context) {
    struct request *request = *context;
    const int other = strcmp(method, MHD_HTTP_METHOD_GET) != 0 && strcmp(method, MHD_HTTP_METHOD_HEAD) != 0;
    (void)cls, (void)url, (void)version, (void)upload_data;
    if (request == NULL) return MHD_NO;
    /* Another method is answered at the first call, with the headers alone, so that MHD
       closes the connection rather than read a body; a GET or HEAD after the whole
       request, so that the connection stays open for the next. */
    if (!other && !request->started++) return MHD_YES;
    if (*upload_data_size != 0) return *upload_data_size = 0, MHD_YES;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, read_header, request);
    const char *range = request->if_range || request->range[0] == '\0' ? NULL : request->range;
    const char *encoding = request->accept_encoding[0] != '\0' ? request->accept_encoding : NULL;
    const char *tags = request->if_none_match[0] != '\0' ? request->if_none_match : NULL;
    const hexarray_http_request asked = {method, strlen(method), request->target, strlen(request->target),
                                         encoding, encoding ? strlen(encoding) : 0, tags, tags ? strlen(tags) : 0,
                                         range, range ? strlen(range) : 0};
    hexarray_http_answer answer;
    hexarray_http_resolve(&site_collection, &asked, &answer);
    struct MHD_Response *response = body(&answer);
    if (response == NULL) {
        static const char broken[] = "The file could not be read.\n";
        answer.status = 500, answer.length = sizeof broken - 1;
        response = MHD_create_response_from_buffer(answer.length, (void *)broken, MHD_RESPMEM_PERSISTENT);
        if (response == NULL) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    } else {
        const char *const fields[][2] = {
            {MHD_HTTP_HEADER_CONTENT_TYPE, answer.content_type},
            {MHD_HTTP_HEADER_X_CONTENT_TYPE_OPTIONS, answer.content_type_options},
            {MHD_HTTP_HEADER_CONTENT_ENCODING, answer.content_encoding}, {MHD_HTTP_HEADER_ETAG, answer.etag},
            {MHD_HTTP_HEADER_CACHE_CONTROL, answer.cache_control}, {MHD_HTTP_HEADER_VARY, answer.vary},
            {MHD_HTTP_HEADER_ACCEPT_RANGES, answer.accept_ranges},
            {MHD_HTTP_HEADER_CONTENT_RANGE, answer.content_range}, {MHD_HTTP_HEADER_LOCATION, answer.location},
            {MHD_HTTP_HEADER_ALLOW, answer.allow}};
        for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
            if (fields[i][1] != NULL && fields[i][1][0] != '\0') MHD_add_response_header(response, fields[i][0], fields[i][1]);
    }
    snprintf(request->method, sizeof request->method, "%s", method);
    request->status = answer.status;
    request->bytes = answer.body ? answer.length : 0;
    const enum MHD_Result result = MHD_queue_response(connection, (unsigned int)answer.status, response);
    MHD_destroy_response(response);
    return result;
}

/* The access log, one line a request: address, method, target, status, bytes, milliseconds.
   The request's end starts the deadline of the next on its connection. */
static void end_request(void *cls, struct MHD_Connection *connection, void **context,
                        enum MHD_RequestTerminationCode code) {
    struct request *request = *context;
    (void)cls;
    if (request == NULL) return;
    const union MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    struct open_connection *open = info != NULL ? info->socket_context : NULL;
    fprintf(stderr, "%s %s %.200s %d %zu %.0f%s\n", open != NULL ? open->address : "-",
            request->method[0] != '\0' ? request->method : "-", request->target, request->status, request->bytes,
            (now() - request->start) * 1000, code == MHD_REQUEST_TERMINATED_COMPLETED_OK ? "" : " (not completed)");
    pthread_mutex_lock(&open_lock);
    if (open != NULL) open->start = now();
    pthread_mutex_unlock(&open_lock);
    free(request->target);
    free(request);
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
    /* Blocked before MHD starts its thread, which inherits the mask, so that the main thread alone takes them. */
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, NULL);
    /* Descriptors for every connection the limit allows, where Debian's soft limit is 1024. */
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < CONNECTIONS + 64 && files.rlim_max >= CONNECTIONS + 64) {
        files.rlim_cur = CONNECTIONS + 64;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    struct MHD_Daemon *server = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ERROR_LOG, (uint16_t)port, NULL, NULL, handle, NULL,
        MHD_OPTION_SOCK_ADDR, (struct sockaddr *)&address, MHD_OPTION_UNESCAPE_CALLBACK, keep_escapes, NULL,
        MHD_OPTION_URI_LOG_CALLBACK, begin_request, NULL, MHD_OPTION_NOTIFY_COMPLETED, end_request, NULL,
        MHD_OPTION_NOTIFY_CONNECTION, notify_connection, NULL, MHD_OPTION_CONNECTION_LIMIT, (unsigned int)CONNECTIONS,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, (unsigned int)PER_ADDRESS, MHD_OPTION_CONNECTION_TIMEOUT,
        (unsigned int)IDLE, MHD_OPTION_END);
    const union MHD_DaemonInfo *bound = server ? MHD_get_daemon_info(server, MHD_DAEMON_INFO_BIND_PORT) : NULL;
    if (bound == NULL) {
        fprintf(stderr, "webui: cannot serve on %s port %lu\n", address_text, port);
        return 1;
    }
    printf("serving %zu files on http://%s:%u/\n", site_count, address_text, (unsigned int)bound->port);
    fflush(stdout);
    const struct timespec second = {1, 0};
    while (sigtimedwait(&stop, NULL, &second) < 0) sweep();
    MHD_stop_daemon(server);
    return 0;
}
