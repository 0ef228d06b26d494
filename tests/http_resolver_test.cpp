// hexarray_http_resolve() on the collection of http_resolver_fixture.hpp:
// tables of requests, each with the answer written out here by the rules of
// RFC 9110 and of the webui example, whose check.sh requests are the first
// table. Every field of an answer is checked, each request on an answer
// filled with other bytes first, so that a field left unset shows.
// gcc 12's libstdc++ at -O3 takes "text" + std::string for an overlapping
// copy (its bug 105651), which CI's warnings-as-errors would stop at.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "embed/hexarray_http.h"
#include "http_resolver_fixture.hpp"

namespace {

using namespace std::string_literals;

enum class kind : std::uint8_t { refused, moved, whole, not_modified, partial, unsatisfiable };

// What a request is to get, besides its status.
struct want {
    kind what = kind::refused;
    const char* name = "";  // the entry's
    int send = HEXARRAY_HTTP_SEND_MESSAGE;
    std::size_t first = 0, length = 0;  // of a 206
    std::string location;
};

want refused() { return {}; }
want moved(std::string location) { return {kind::moved, "", HEXARRAY_HTTP_SEND_MESSAGE, 0, 0, std::move(location)}; }
want file(const char* name) { return {kind::whole, name, HEXARRAY_HTTP_SEND_DATA, 0, 0, ""}; }
want gzipped(const char* name) { return {kind::whole, name, HEXARRAY_HTTP_SEND_GZIP, 0, 0, ""}; }
want inflated(const char* name) { return {kind::whole, name, HEXARRAY_HTTP_SEND_INFLATE, 0, 0, ""}; }
want not_modified(const char* name, int send = HEXARRAY_HTTP_SEND_DATA) {
    return {kind::not_modified, name, send, 0, 0, ""};
}
want part(const char* name, int send, std::size_t first, std::size_t length) {
    return {kind::partial, name, send, first, length, ""};
}
want unsatisfiable(const char* name, int send = HEXARRAY_HTTP_SEND_DATA) {
    return {kind::unsatisfiable, name, send, 0, 0, ""};
}

struct row {
    std::string method;
    std::string target;
    std::vector<std::string> headers;  // "Name: value", in the request's order
    int status;
    want answer;
};

// The request's bytes as a trace can show them.
std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out.size() > 120 ? out.substr(0, 60) + "...(" + std::to_string(text.size()) + " bytes)" : out;
}

// The header NAME's lines joined with ", ", as the resolver takes a list
// split over several lines; absent where no line names it.
struct field {
    bool present = false;
    std::string value;
};
field header(const row& r, const std::string& name) {
    field f;
    for (const std::string& line : r.headers) {
        if (line.compare(0, name.size() + 2, name + ": ") != 0) continue;
        if (f.present) f.value += ", ";
        f.present = true;
        f.value += line.substr(name.size() + 2);
    }
    return f;
}

// A header's value as the request holds it: a pointer and a length, or NULL.
void give(const field& f, const char*& value, std::size_t& size) {
    value = f.present ? f.value.data() : nullptr;
    size = f.present ? f.value.size() : 0;
}

std::string text(const char* value) { return value == nullptr ? "(none)" : value; }

void check(const row& r) {
    std::string trace = r.method + " " + printable(r.target);
    for (const std::string& line : r.headers) trace += " | " + printable(line);
    SCOPED_TRACE(trace);
    const field accept = header(r, "Accept-Encoding"), tags = header(r, "If-None-Match"), range = header(r, "Range");
    hexarray_http_request request{};
    request.method = r.method.data();
    request.method_size = r.method.size();
    request.target = r.target.data();
    request.target_size = r.target.size();
    give(accept, request.accept_encoding, request.accept_encoding_size);
    give(tags, request.if_none_match, request.if_none_match_size);
    give(range, request.range, request.range_size);
    hexarray_http_answer answer;
    std::memset(&answer, 0x5a, sizeof answer);
    ASSERT_EQ(hexarray_http_resolve(&http_fixture::collection, &request, &answer), r.status);
    ASSERT_EQ(answer.status, r.status);

    const want& w = r.answer;
    const bool message = w.what == kind::refused || w.what == kind::moved || w.what == kind::unsatisfiable;
    EXPECT_EQ(answer.send, message ? HEXARRAY_HTTP_SEND_MESSAGE
                                   : (w.what == kind::not_modified ? HEXARRAY_HTTP_SEND_NOTHING : w.send));
    // HEAD is a GET without content; so is a 304.
    EXPECT_EQ(answer.body, w.what == kind::not_modified ? 0 : (r.method == "HEAD" ? 0 : 1));
    EXPECT_EQ(std::string(answer.location), w.location);
    EXPECT_EQ(text(answer.allow), r.status == 405 ? "GET, HEAD" : "(none)");
    if (message) {
        ASSERT_NE(answer.message, nullptr);
        EXPECT_EQ(answer.length, std::strlen(answer.message));
        EXPECT_EQ(answer.first, 0u);
        EXPECT_EQ(std::string(answer.content_type), "text/plain; charset=utf-8");
        EXPECT_EQ(text(answer.content_encoding), "(none)");
    }
    if (w.what == kind::refused || w.what == kind::moved) {
        EXPECT_EQ(answer.found, 0);
        EXPECT_EQ(std::string(answer.etag), "");
        EXPECT_EQ(text(answer.cache_control), "(none)");
        EXPECT_EQ(text(answer.vary), "(none)");
        EXPECT_EQ(text(answer.accept_ranges), "(none)");
        EXPECT_EQ(std::string(answer.content_range), "");
        return;
    }

    const http_fixture::file* f = http_fixture::file_named(w.name);
    ASSERT_NE(f, nullptr) << w.name;
    ASSERT_EQ(answer.found, 1);
    EXPECT_EQ(std::string(answer.entry.name, answer.entry.name_size), f->name);
    const bool gzip = w.send == HEXARRAY_HTTP_SEND_GZIP;
    const std::size_t size = gzip ? f->gzip_size : f->size;
    EXPECT_EQ(answer.representation_size, size);
    EXPECT_EQ(std::string(answer.etag), "\""s + f->sha256 + (gzip ? "-gzip" : "") + "\"");
    EXPECT_EQ(text(answer.cache_control), "no-cache");
    EXPECT_EQ(text(answer.vary), f->gzip_size != 0 ? "Accept-Encoding" : "(none)");
    switch (w.what) {
        case kind::not_modified:
            EXPECT_EQ(answer.length, 0u);
            EXPECT_EQ(std::string(answer.content_type), "");
            EXPECT_EQ(text(answer.content_type_options), "(none)");
            EXPECT_EQ(text(answer.content_encoding), "(none)");
            EXPECT_EQ(text(answer.accept_ranges), "(none)");
            EXPECT_EQ(std::string(answer.content_range), "");
            break;
        case kind::whole:
        case kind::partial:
            EXPECT_EQ(answer.first, w.what == kind::whole ? 0 : w.first);
            EXPECT_EQ(answer.length, w.what == kind::whole ? size : w.length);
            EXPECT_EQ(std::string(answer.content_type), f->type);
            EXPECT_EQ(text(answer.content_type_options), "nosniff");
            EXPECT_EQ(text(answer.content_encoding), gzip ? "gzip" : "(none)");
            EXPECT_EQ(text(answer.accept_ranges), "bytes");
            EXPECT_EQ(std::string(answer.content_range),
                      w.what == kind::whole ? ""
                                            : "bytes " + std::to_string(w.first) + "-" +
                                                  std::to_string(w.first + w.length - 1) + "/" + std::to_string(size));
            break;
        case kind::unsatisfiable:
            EXPECT_EQ(std::string(answer.content_range), "bytes */" + std::to_string(size));
            EXPECT_EQ(text(answer.accept_ranges), "bytes");
            break;
        default: break;
    }
}

void check_all(const std::vector<row>& rows) {
    for (const row& r : rows) check(r);
}

const std::string index_tag = "\""s + http_fixture::file_named("index.html")->sha256 + "\"";
const std::string index_gzip_tag = "\""s + http_fixture::file_named("index.html")->sha256 + "-gzip\"";
const std::string robots_sha = http_fixture::file_named("robots.txt")->sha256;

std::string a_path(std::size_t length, char end) { return "/" + std::string(length - 2, 'a') + end; }

// examples/webui/check.sh's requests, and its four request targets, on a
// collection with the site's names.
TEST(HttpResolver, AnswersTheWebuiChecksRequests) {
    std::vector<row> rows = {
        // Entries, folders and their index.html, names case by case.
        {"GET", "/", {}, 200, file("index.html")},
        {"GET", "/index.html", {}, 200, file("index.html")},
        {"GET", "/docs/", {}, 200, file("docs/index.html")},
        {"GET", "/docs", {}, 301, moved("/docs/")},
        {"GET", "/img", {}, 301, moved("/img/")},
        {"GET", "/img/", {}, 404, refused()},
        {"GET", "/docs/index.html/", {}, 404, refused()},
        {"GET", "/missing.html", {}, 404, refused()},
        {"GET", "/Index.html", {}, 404, refused()},
        {"GET", "/doc", {}, 404, refused()},
        {"GET", "/index.html?v=2", {}, 200, file("index.html")},
        // The query stays in Location (the webui server drops it today).
        {"GET", "/docs?v=2", {}, 301, moved("/docs/?v=2")},
        // Escapes decode, in either case; bad ones and a 0 byte are refused.
        {"GET", "/%69ndex.html", {}, 200, file("index.html")},
        {"GET",
         "/docs/%C3%BCber%20uns.html",
         {},
         200,
         file("docs/\xc3\xbc"
              "ber uns.html")},
        {"GET",
         "/docs/%c3%bcber%20uns.html",
         {},
         200,
         file("docs/\xc3\xbc"
              "ber uns.html")},
        {"GET", "/%64ocs", {}, 301, moved("/%64ocs/")},
        {"GET", "/css%2Fstyle.css", {}, 200, file("css/style.css")},
        {"GET", "/%zz", {}, 400, refused()},
        {"GET", "/%4", {}, 400, refused()},
        {"GET", "/index.html%", {}, 400, refused()},
        {"GET", "/index%00.html", {}, 400, refused()},
        {"GET", "/index.html%00", {}, 400, refused()},
        {"GET", "/index.html%00.png", {}, 400, refused()},
        // Paths that try to leave the collection, or to reach a name another way.
        {"GET", "/../etc/passwd", {}, 400, refused()},
        {"GET", "/..", {}, 400, refused()},
        {"GET", "/docs/..", {}, 400, refused()},
        {"GET", "/docs/../index.html", {}, 400, refused()},
        {"GET", "/%2e%2e/etc/passwd", {}, 400, refused()},
        {"GET", "/%2E%2E%2Fetc%2Fpasswd", {}, 400, refused()},
        {"GET", "/.%2e/etc/passwd", {}, 400, refused()},
        {"GET", "/..%2fetc%2fpasswd", {}, 400, refused()},
        {"GET", "/docs/%2e%2e/%2e%2e/etc/passwd", {}, 400, refused()},
        {"GET", "/..%00/etc/passwd", {}, 400, refused()},
        {"GET", "//etc/passwd", {}, 400, refused()},
        {"GET", "/%2fetc/passwd", {}, 400, refused()},
        {"GET", "/%2F%2Fexample.com", {}, 400, refused()},
        {"GET", "/docs//index.html", {}, 400, refused()},
        {"GET", "/.", {}, 400, refused()},
        {"GET", "/./index.html", {}, 400, refused()},
        {"GET", "/css/./style.css", {}, 400, refused()},
        {"GET", "/%2e/index.html", {}, 400, refused()},
        {"GET", "/..\\etc\\passwd", {}, 400, refused()},
        {"GET", "/css\\style.css", {}, 400, refused()},
        {"GET", "/css%5cstyle.css", {}, 400, refused()},
        {"GET", "/..%5c..%5cetc%5cpasswd", {}, 400, refused()},
        {"GET", "/etc/passwd", {}, 404, refused()},
        {"GET", "/proc/self/environ", {}, 404, refused()},
        {"GET", "/...", {}, 404, refused()},
        {"GET", "/" + std::string(1100, 'a'), {}, 414, refused()},
        // HEAD: the GET's headers and length, no body.
        {"HEAD", "/index.html", {}, 200, file("index.html")},
        {"HEAD", "/robots.txt", {}, 200, file("robots.txt")},
        {"HEAD", "/css/print.css", {}, 200, file("css/print.css")},
        {"HEAD", "/docs", {}, 301, moved("/docs/")},
        {"HEAD", "/missing.html", {}, 404, refused()},
        // Every other method, whatever the path.
        {"POST", "/index.html", {}, 405, refused()},
        {"PUT", "/index.html", {}, 405, refused()},
        {"DELETE", "/index.html", {}, 405, refused()},
        {"PATCH", "/missing.html", {}, 405, refused()},
        {"OPTIONS", "/", {}, 405, refused()},
        {"TRACE", "/", {}, 405, refused()},
        // If-None-Match: a tag of the list, weak or strong, or *, gives 304 (a weak comparison).
        {"GET", "/index.html", {"If-None-Match: " + index_tag}, 304, not_modified("index.html")},
        {"GET", "/", {"If-None-Match: " + index_tag}, 304, not_modified("index.html")},
        {"HEAD", "/index.html", {"If-None-Match: " + index_tag}, 304, not_modified("index.html")},
        {"GET", "/index.html", {"If-None-Match: W/" + index_tag}, 304, not_modified("index.html")},
        {"GET", "/index.html", {"If-None-Match: \"00\", W/\"11\"," + index_tag}, 304, not_modified("index.html")},
        {"GET", "/index.html", {"If-None-Match: *"}, 304, not_modified("index.html")},
        {"GET", "/robots.txt", {"If-None-Match: \"" + robots_sha + "\""}, 304, not_modified("robots.txt")},
        {"GET", "/index.html", {"If-None-Match: \"" + robots_sha + "\""}, 200, file("index.html")},
        {"GET", "/index.html", {"If-None-Match: " + index_tag.substr(0, 64) + "\""}, 200, file("index.html")},
        {"GET", "/index.html", {"If-None-Match: " + index_tag.substr(1, 64)}, 200, file("index.html")},
        {"GET", "/index.html", {"If-None-Match: \"\""}, 200, file("index.html")},
        {"GET", "/missing.html", {"If-None-Match: *"}, 404, refused()},
    };
    // Paths at the limit: up to 1023 bytes, the leading / counted, are taken
    // (these name no entry), longer ones refused; a folder's is looked up
    // with index.html after it, which must fit where it is put.
    for (const std::size_t length : {1022u, 1023u, 1024u})
        for (const char end : {'/', 'a'})
            rows.push_back({"GET", a_path(length, end), {}, length <= 1023 ? 404 : 414, refused()});
    // The request targets that are no path: the whole URL names its path; anything else is refused.
    rows.push_back({"GET", "http://127.0.0.1:8080/docs/", {}, 200, file("docs/index.html")});
    rows.push_back({"GET", "index.html", {}, 400, refused()});
    rows.push_back({"GET", "*", {}, 400, refused()});
    rows.push_back({"GET", "HTTP://127.0.0.1", {}, 200, file("index.html")});
    // Lists over two header lines are one list; each representation is matched by its own tag.
    rows.push_back(
        {"GET", "/index.html", {"Accept-Encoding: br", "Accept-Encoding: gzip"}, 200, gzipped("index.html")});
    rows.push_back({"GET",
                    "/index.html",
                    {"If-None-Match: \"00\"", "If-None-Match: " + index_tag},
                    304,
                    not_modified("index.html")});
    rows.push_back({"GET",
                    "/index.html",
                    {"Accept-Encoding: gzip", "If-None-Match: " + index_gzip_tag},
                    304,
                    not_modified("index.html", HEXARRAY_HTTP_SEND_GZIP)});
    rows.push_back(
        {"GET", "/index.html", {"Accept-Encoding: gzip", "If-None-Match: " + index_tag}, 200, gzipped("index.html")});
    rows.push_back({"GET", "/index.html", {"If-None-Match: " + index_gzip_tag}, 200, file("index.html")});
    check_all(rows);
}

// Accept-Encoding values and whether they take gzip, by RFC 9110 12.5.3: a
// coding named, gzip or x-gzip in any case, with a q above 0, or else *
// above 0; the last mention of a coding counts. An entry with gzip'd bytes
// beside its own sends them; one stored compressed sends them or has its
// bytes inflated; one with none sends its bytes whatever is asked.
TEST(HttpResolver, TakesGzipWhereAcceptEncodingDoes) {
    const std::vector<std::pair<std::string, bool>> codings = {
        {"gzip", true},
        {"GZIP", true},
        {"x-gzip", true},
        {"X-Gzip", true},
        {"deflate, gzip, br", true},
        {"gzip;q=0.5", true},
        {"gzip ; q=1.0", true},
        {"gzip;q=0.001", true},
        {"br;q=1, gzip;q=0.1", true},
        {"*", true},
        {"*;q=0.5", true},
        {"\tgzip\t;\tq=0.5\t", true},
        {"gzip;level=9;q=1", true},
        {"gzip;q=0, gzip", true},
        {"br,,, ,gzip", true},
        {"gzip;q=0", false},
        {"gzip;Q=0", false},
        {"gzip; q=0.000", false},
        {"gzip;q=0.", false},
        {"gzip ;q=0, deflate", false},
        {"gzip;\tq=0", false},
        {"*;q=0", false},
        {"*, gzip;q=0", false},
        {"gzip;q=0, *", false},
        {"gzip, gzip;q=0", false},
        {"x-gzip;q=0, *;q=1", false},
        {"br", false},
        {"deflate", false},
        {"identity", false},
        {"gzipped", false},
        {"gzip2", false},
        {"", false},
        {"q=1", false},
        {";q=1", false},
    };
    std::vector<row> rows;
    for (const auto& [value, takes] : codings) {
        rows.push_back({"GET",
                        "/index.html",
                        {"Accept-Encoding: " + value},
                        200,
                        takes ? gzipped("index.html") : file("index.html")});
        rows.push_back(
            {"GET", "/big.js", {"Accept-Encoding: " + value}, 200, takes ? gzipped("big.js") : inflated("big.js")});
        rows.push_back({"GET", "/robots.txt", {"Accept-Encoding: " + value}, 200, file("robots.txt")});
    }
    // No header: no coding but identity.
    rows.push_back({"GET", "/index.html", {}, 200, file("index.html")});
    rows.push_back({"HEAD", "/big.js", {}, 200, inflated("big.js")});
    rows.push_back({"HEAD", "/big.js", {"Accept-Encoding: gzip"}, 200, gzipped("big.js")});
    check_all(rows);
}

// The tag of the representation chosen: "<sha256>" for the file's bytes,
// inflated or not, "<sha256>-gzip" for the gzip'd ones.
TEST(HttpResolver, MatchesEachRepresentationByItsOwnTag) {
    const std::string sha = http_fixture::file_named("big.js")->sha256;
    check_all({
        {"GET", "/big.js", {"If-None-Match: \"" + sha + "\""}, 304, not_modified("big.js", HEXARRAY_HTTP_SEND_INFLATE)},
        {"GET", "/big.js", {"If-None-Match: \"" + sha + "-gzip\""}, 200, inflated("big.js")},
        {"GET",
         "/big.js",
         {"Accept-Encoding: gzip", "If-None-Match: W/\"" + sha + "-gzip\""},
         304,
         not_modified("big.js", HEXARRAY_HTTP_SEND_GZIP)},
        {"GET", "/big.js", {"Accept-Encoding: gzip", "If-None-Match: \"" + sha + "\""}, 200, gzipped("big.js")},
        {"GET",
         "/big.js",
         {"Accept-Encoding: gzip", "If-None-Match: *"},
         304,
         not_modified("big.js", HEXARRAY_HTTP_SEND_GZIP)},
        // A tag that runs on past the hash, or is the hash with another end, is another's.
        {"GET", "/big.js", {"If-None-Match: \"" + sha + "0\""}, 200, inflated("big.js")},
        {"GET", "/big.js", {"Accept-Encoding: gzip", "If-None-Match: \"" + sha + "-gzi\""}, 200, gzipped("big.js")},
        {"GET", "/big.js", {"Accept-Encoding: gzip", "If-None-Match: \"" + sha + "-gzipp\""}, 200, gzipped("big.js")},
        // An unquoted or unterminated tag ends the list.
        {"GET", "/big.js", {"If-None-Match: xyz, \"" + sha + "\""}, 200, inflated("big.js")},
        {"GET", "/big.js", {"If-None-Match: \"" + sha}, 200, inflated("big.js")},
        {"GET",
         "/empty.txt",
         {"If-None-Match: \"" + std::string(http_fixture::file_named("empty.txt")->sha256) + "\""},
         304,
         not_modified("empty.txt")},
    });
}

// Whatever the path, the lookup sees a name of the collection or nothing:
// the webui server's refusals, and what a pointer and a length can carry
// that its C strings could not.
TEST(HttpResolver, RefusesEveryPathThatIsNoName) {
    const std::string query_fits(2048 - 1 - 6 - 1, 'q');  // "/docs" "/" "?" and the final 0 around it
    check_all({
        {"GET", "/index.html\0"s, {}, 400, refused()},
        {"GET", "/index.html\0.png"s, {}, 400, refused()},
        {"GET", "/\0"s, {}, 400, refused()},
        {"GET", "/docs?v=1\r\nSet-Cookie: a=b", {}, 400, refused()},
        {"GET", "/index.html\n", {}, 400, refused()},
        {"GET", "/index.html\x7f", {}, 400, refused()},
        {"GET", "/%5c", {}, 400, refused()},
        {"GET", "/%5Cindex.html", {}, 400, refused()},
        {"GET", "/\\", {}, 400, refused()},
        {"GET", "/a/%2e", {}, 400, refused()},
        {"GET", "/a/.", {}, 400, refused()},
        {"GET", "/a/..", {}, 400, refused()},
        {"GET", "/a//b", {}, 400, refused()},
        {"GET", "/%2e%2e", {}, 400, refused()},
        {"GET", "/%", {}, 400, refused()},
        {"GET", "/%%30%30", {}, 400, refused()},
        {"GET", "/%0", {}, 400, refused()},
        {"GET", "", {}, 400, refused()},
        {"GET", "?", {}, 400, refused()},
        {"GET", "https://host/index.html", {}, 400, refused()},
        {"GET", "http://host/../index.html", {}, 400, refused()},
        {"GET", "http://host//index.html", {}, 400, refused()},
        {"GET", "http://host" + a_path(1024, 'a'), {}, 414, refused()},
        {"GET", "/" + std::string(5000, '%'), {}, 414, refused()},
        // Names that are the start of one another, a file that is a folder's name too.
        {"GET", "/a", {}, 200, file("a")},
        {"GET", "/a/", {}, 404, refused()},
        {"GET", "/a/b", {}, 200, file("a/b")},
        {"GET", "/a-b", {}, 200, file("a-b")},
        {"GET", "/a.b", {}, 200, file("a.b")},
        {"GET", "/a_b", {}, 200, file("a_b")},
        {"GET", "/a%2fb", {}, 200, file("a/b")},
        {"GET", "/a%2Db", {}, 200, file("a-b")},
        {"GET", "/A", {}, 404, refused()},
        {"GET", "/a-", {}, 404, refused()},
        {"GET", "/index.htm", {}, 404, refused()},
        {"GET", "/index.html.gz", {}, 200, file("index.html.gz")},
        {"GET", "/index.html.g", {}, 404, refused()},
        {"GET", "/index.html%3Fv=2", {}, 404, refused()},
        {"GET", "/index.html#top", {}, 404, refused()},
        // Bytes above 0x7f, raw or escaped, and the types of each.
        {"GET", "/%FF.bin", {}, 200, file("\xff.bin")},
        {"GET", "/\xff.bin", {}, 200, file("\xff.bin")},
        {"GET",
         "/docs/\xc3\xbc"
         "ber uns.html",
         {},
         200,
         file("docs/\xc3\xbc"
              "ber uns.html")},
        {"GET",
         "/docs/\xc3\xbc"
         "ber%20uns.html",
         {},
         200,
         file("docs/\xc3\xbc"
              "ber uns.html")},
        {"GET", "/img/logo.svg", {}, 200, file("img/logo.svg")},
        {"GET", "/img/led.png", {}, 200, file("img/led.png")},
        {"GET", "/empty.txt", {}, 200, file("empty.txt")},
        // The whole URL, its host left out; without a path it is the site's root.
        {"GET", "http://host/x", {}, 404, refused()},
        {"GET", "http://host/docs?v=1", {}, 301, moved("/docs/?v=1")},
        {"GET", "http://host?v=1", {}, 200, file("index.html")},
        {"GET", "http://host/a", {}, 200, file("a")},
        // A query, however long, is not the path; Location holds it where it fits.
        {"GET", "/index.html?" + std::string(5000, 'q'), {}, 200, file("index.html")},
        {"GET", "/index.html?../..", {}, 200, file("index.html")},
        {"GET", "/docs?", {}, 301, moved("/docs/?")},
        {"GET", "/docs?" + query_fits, {}, 301, moved("/docs/?" + query_fits)},
        {"GET", "/docs?" + query_fits + "q", {}, 414, refused()},
        // Methods are case-sensitive.
        {"get", "/index.html", {}, 405, refused()},
        {"GETS", "/index.html", {}, 405, refused()},
        {"", "/index.html", {}, 405, refused()},
    });
}

// Single byte ranges (RFC 9110 14.1.2) on a GET, of the representation
// chosen; the whole where it cannot be read, for several ranges, on a HEAD,
// and for a suffix of an empty file.
TEST(HttpResolver, SendsOneByteRangeOfTheRepresentation) {
    // index.html is 161 bytes, its gzip'd twin 103; big.js 200 and 48.
    const int data = HEXARRAY_HTTP_SEND_DATA, gzip = HEXARRAY_HTTP_SEND_GZIP, inflate = HEXARRAY_HTTP_SEND_INFLATE;
    check_all({
        {"GET", "/index.html", {"Range: bytes=0-9"}, 206, part("index.html", data, 0, 10)},
        {"GET", "/index.html", {"Range: bytes=0-0"}, 206, part("index.html", data, 0, 1)},
        {"GET", "/index.html", {"Range: bytes=160-160"}, 206, part("index.html", data, 160, 1)},
        {"GET", "/index.html", {"Range: bytes=5-"}, 206, part("index.html", data, 5, 156)},
        {"GET", "/index.html", {"Range: bytes=-10"}, 206, part("index.html", data, 151, 10)},
        {"GET", "/index.html", {"Range: bytes=-161"}, 206, part("index.html", data, 0, 161)},
        {"GET", "/index.html", {"Range: bytes=-99999"}, 206, part("index.html", data, 0, 161)},
        {"GET", "/index.html", {"Range: bytes=100-99999"}, 206, part("index.html", data, 100, 61)},
        {"GET", "/index.html", {"Range: bytes=0-18446744073709551616"}, 206, part("index.html", data, 0, 161)},
        {"GET", "/index.html", {"Range: bytes=-99999999999999999999999"}, 206, part("index.html", data, 0, 161)},
        {"GET", "/index.html", {"Range: BYTES=0-9"}, 206, part("index.html", data, 0, 10)},
        {"GET", "/index.html", {"Range:  bytes=0-9 \t"}, 206, part("index.html", data, 0, 10)},
        {"GET", "/index.html", {"Range: bytes=0-9,"}, 206, part("index.html", data, 0, 10)},
        {"GET", "/index.html", {"Range: bytes=, 0-9"}, 206, part("index.html", data, 0, 10)},
        {"GET", "/index.html", {"Range: bytes=161-"}, 416, unsatisfiable("index.html")},
        {"GET", "/index.html", {"Range: bytes=161-170"}, 416, unsatisfiable("index.html")},
        {"GET", "/index.html", {"Range: bytes=18446744073709551616-"}, 416, unsatisfiable("index.html")},
        {"GET", "/index.html", {"Range: bytes=-0"}, 416, unsatisfiable("index.html")},
        // Several ranges, and what is no range: the whole.
        {"GET", "/index.html", {"Range: bytes=0-1,5-6"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=0-1, 200-300"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=5-1"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=-"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes="}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=abc"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=1-2-3"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=0-9x"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes=+1-2"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes = 0-9"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: bytes 0-9"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: items=0-9"}, 200, file("index.html")},
        {"GET", "/index.html", {"Range: "}, 200, file("index.html")},
        {"HEAD", "/index.html", {"Range: bytes=0-9"}, 200, file("index.html")},
        // The gzip'd bytes are the representation where they are sent; the file's where they are inflated.
        {"GET", "/index.html", {"Accept-Encoding: gzip", "Range: bytes=0-9"}, 206, part("index.html", gzip, 0, 10)},
        {"GET", "/index.html", {"Accept-Encoding: gzip", "Range: bytes=-3"}, 206, part("index.html", gzip, 100, 3)},
        {"GET", "/index.html", {"Accept-Encoding: gzip", "Range: bytes=103-"}, 416, unsatisfiable("index.html", gzip)},
        {"GET", "/index.html", {"Accept-Encoding: gzip", "Range: bytes=102-"}, 206, part("index.html", gzip, 102, 1)},
        {"GET", "/big.js", {"Range: bytes=150-"}, 206, part("big.js", inflate, 150, 50)},
        {"GET", "/big.js", {"Accept-Encoding: gzip", "Range: bytes=150-"}, 416, unsatisfiable("big.js", gzip)},
        // A 0-byte file has no first byte, and no suffix a Content-Range can say.
        {"GET", "/empty.txt", {"Range: bytes=0-"}, 416, unsatisfiable("empty.txt")},
        {"GET", "/empty.txt", {"Range: bytes=0-0"}, 416, unsatisfiable("empty.txt")},
        {"GET", "/empty.txt", {"Range: bytes=-5"}, 200, file("empty.txt")},
        // If-None-Match comes first, and a refused path stays refused.
        {"GET", "/index.html", {"If-None-Match: " + index_tag, "Range: bytes=0-9"}, 304, not_modified("index.html")},
        {"GET", "/missing.html", {"Range: bytes=0-9"}, 404, refused()},
        {"GET", "/docs", {"Range: bytes=0-9"}, 301, moved("/docs/")},
    });
}

TEST(HttpResolver, RefusesARequestWithoutMethodOrTarget) {
    hexarray_http_request request{};
    hexarray_http_answer answer;
    EXPECT_EQ(hexarray_http_resolve(&http_fixture::collection, &request, &answer), 405);
    EXPECT_STREQ(answer.allow, "GET, HEAD");
    request.method = "GET";
    request.method_size = 3;
    EXPECT_EQ(hexarray_http_resolve(&http_fixture::collection, &request, &answer), 400);
    EXPECT_EQ(answer.send, HEXARRAY_HTTP_SEND_MESSAGE);
}

}  // namespace

// The resolver itself, C that is valid C++, in this test's own translation
// unit: the project's builds compile C++ alone.
#include "embed/hexarray_http.c"  // NOLINT(bugprone-suspicious-include)
