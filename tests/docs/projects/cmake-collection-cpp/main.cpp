// Serves the entry its command line names through the page's lines, then
// lists the routes of css/: body on standard output, the rest on standard error.
#include <cstdio>
#include <span>
#include <string_view>
/* snippet: includes */

namespace {

void send_etag(std::string_view tag) { std::fprintf(stderr, "etag %.*s\n", int(tag.size()), tag.data()); }
void send_body(std::span<const unsigned char> body) { std::fwrite(body.data(), 1, body.size(), stdout); }
void add_route(std::string_view name, std::string_view mime)
{
    std::fprintf(stderr, "route %.*s %.*s\n", int(name.size()), name.data(), int(mime.size()), mime.data());
}

int serve(std::string_view path)
{
    /* snippet: body */
    return 0;
}

}  // namespace

int main(int argc, char **argv) { return argc == 2 ? serve(argv[1]) : 2; }
