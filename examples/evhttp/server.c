/* evhttp_site PORT: serves the collection "site" (examples/webui/site) on
 * 127.0.0.1 over libevent's evhttp (PORT 0 takes a free one), prints the URL
 * it serves on, and runs until SIGINT or SIGTERM. Every status, header and
 * byte it sends is hexarray_http_resolve's answer: this file only hands the
 * request to the resolver and the answer to evhttp.
 */
#define _POSIX_C_SOURCE 200809L

#include <event2/buffer.h>
#include <event2/event.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>
#include <event2/util.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include "hexarray_http.h"
#include "site.h"

/* A header sent over several lines is one list (RFC 9110 5.3): the lines'
   values joined with ", " in list; NULL where the request has none. */
static const char *joined(struct evkeyvalq *headers, const char *name, struct evbuffer *list, size_t *size) {
    int found = 0;
    for (struct evkeyval *header = headers->tqh_first; header != NULL; header = header->next.tqe_next)
        if (evutil_ascii_strcasecmp(header->key, name) == 0)
            evbuffer_add_printf(list, "%s%s", found++ ? ", " : "", header->value);
    *size = evbuffer_get_length(list);
    return found && *size != 0 ? (const char *)evbuffer_pullup(list, -1) : NULL;
}

static void handle(struct evhttp_request *http_request, void *unused) {
    (void)unused;
    struct evkeyvalq *in = evhttp_request_get_input_headers(http_request);
    struct evkeyvalq *out = evhttp_request_get_output_headers(http_request);
    struct evbuffer *lists[3] = {evbuffer_new(), evbuffer_new(), evbuffer_new()}, *body = evbuffer_new();
    unsigned char *inflated = NULL;
    if (!lists[0] || !lists[1] || !lists[2] || !body) {
        evhttp_send_error(http_request, HTTP_INTERNAL, NULL);
        goto done;
    }

    hexarray_http_request request;
    memset(&request, 0, sizeof request);
    /* The resolver answers 405 to every method but GET and HEAD, so the others need no name of their own. */
    const enum evhttp_cmd_type command = evhttp_request_get_command(http_request);
    request.method = command == EVHTTP_REQ_GET ? "GET" : command == EVHTTP_REQ_HEAD ? "HEAD" : "-";
    request.method_size = strlen(request.method);
    request.target = evhttp_request_get_uri(http_request);
    request.target_size = strlen(request.target);
    request.accept_encoding = joined(in, "Accept-Encoding", lists[0], &request.accept_encoding_size);
    request.if_none_match = joined(in, "If-None-Match", lists[1], &request.if_none_match_size);
    /* The resolver compares no If-Range, and the whole is always a right answer to one. */
    if (evhttp_find_header(in, "If-Range") == NULL) request.range = joined(in, "Range", lists[2], &request.range_size);
    hexarray_http_answer answer;
    hexarray_http_resolve(&site_collection, &request, &answer);

    /* The bytes by reference where the program holds them, so that evhttp copies none. */
    const void *content = NULL;
    if (answer.send == HEXARRAY_HTTP_SEND_DATA) content = answer.entry.data + answer.first;
    if (answer.send == HEXARRAY_HTTP_SEND_GZIP) content = answer.entry.gzip_data + answer.first;
    if (answer.send == HEXARRAY_HTTP_SEND_MESSAGE) content = answer.message;
    if (answer.send == HEXARRAY_HTTP_SEND_INFLATE && answer.body) {
        inflated = malloc(answer.entry.size);
        if (inflated == NULL || site_collection.read(&answer.entry, inflated, answer.entry.size) != HEXARRAY_READ_OK) {
            evhttp_send_error(http_request, HTTP_INTERNAL, NULL);
            goto done;
        }
        evbuffer_add(body, inflated + answer.first, answer.length);
    } else if (answer.body && content != NULL) {
        evbuffer_add_reference(body, content, answer.length, NULL, NULL);
    }

    const char *const names[] = {"Content-Type", "X-Content-Type-Options", "Content-Encoding", "ETag",
                                 "Cache-Control", "Vary", "Accept-Ranges", "Content-Range", "Location", "Allow"};
    const char *const values[] = {answer.content_type, answer.content_type_options, answer.content_encoding,
                                  answer.etag, answer.cache_control, answer.vary, answer.accept_ranges,
                                  answer.content_range, answer.location, answer.allow};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (values[i] != NULL && values[i][0] != '\0') evhttp_add_header(out, names[i], values[i]);
    /* Given here for a HEAD too, where evhttp gives none; a 304 leaves it out. */
    if (answer.status != 304) {
        char length[24];
        snprintf(length, sizeof length, "%zu", answer.length);
        evhttp_add_header(out, "Content-Length", length);
    }
    evhttp_send_reply(http_request, answer.status, NULL, body);
done:
    free(inflated);
    for (size_t i = 0; i < 3; ++i)
        if (lists[i]) evbuffer_free(lists[i]);
    if (body) evbuffer_free(body);
}

static void stop(evutil_socket_t signal_number, short events, void *base) {
    (void)signal_number;
    (void)events;
    event_base_loopbreak(base);
}

int main(int argc, char **argv) {
    char *end = NULL;
    const unsigned long port = argc == 2 ? strtoul(argv[1], &end, 10) : 0;
    if (argc != 2 || argv[1][0] == '\0' || *end != '\0' || port > 65535) {
        fprintf(stderr, "usage: evhttp_site PORT   (0: any free port)\n");
        return 2;
    }
    /* A client that goes away mid-answer is evhttp's to notice, not the end of the server. */
    signal(SIGPIPE, SIG_IGN);
    struct event_base *base = event_base_new();
    struct evhttp *http = base ? evhttp_new(base) : NULL;
    struct evhttp_bound_socket *bound = http ? evhttp_bind_socket_with_handle(http, "127.0.0.1", (ev_uint16_t)port) : NULL;
    struct sockaddr_in address;
    socklen_t address_size = sizeof address;
    if (bound == NULL ||
        getsockname(evhttp_bound_socket_get_fd(bound), (struct sockaddr *)&address, &address_size) != 0) {
        fprintf(stderr, "evhttp_site: cannot serve on 127.0.0.1 port %lu\n", port);
        return 1;
    }
    /* evhttp answers 501 to a method it is not told to pass on: every one it
       knows is, for the resolver's 405 with Allow. */
    evhttp_set_allowed_methods(http, EVHTTP_REQ_GET | EVHTTP_REQ_HEAD | EVHTTP_REQ_POST | EVHTTP_REQ_PUT |
                                         EVHTTP_REQ_DELETE | EVHTTP_REQ_OPTIONS | EVHTTP_REQ_TRACE |
                                         EVHTTP_REQ_CONNECT | EVHTTP_REQ_PATCH);
    evhttp_set_gencb(http, handle, NULL);
    struct event *interrupt = evsignal_new(base, SIGINT, stop, base), *terminate = evsignal_new(base, SIGTERM, stop, base);
    if (!interrupt || !terminate || event_add(interrupt, NULL) != 0 || event_add(terminate, NULL) != 0) return 1;
    printf("serving %zu files on http://127.0.0.1:%u/\n", site_count, (unsigned int)ntohs(address.sin_port));
    fflush(stdout);
    event_base_dispatch(base);
    event_free(interrupt);
    event_free(terminate);
    evhttp_free(http);
    event_base_free(base);
    return 0;
}
