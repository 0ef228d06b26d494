// The HTTP resolver on fuzzed requests, against the collection of
// http_resolver_fixture.hpp: every name it looks up is one a collection
// could hold (no empty, . or .. part, no 0 byte, no backslash), and is the
// target's path as decoded here; an entry answers only by that name; the
// bytes it names lie within the entry's; each header value ends within its
// buffer and holds no CR or LF; the same request gets the same answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "embed/hexarray_http.h"
#include "http_resolver_fixture.hpp"

namespace {

using namespace std::string_literals;

void check(bool ok) {
    if (!ok) std::abort();
}

// The names the resolver asked for, in order.
std::vector<std::string> asked;

bool a_name(const std::string& name) {
    if (name.empty() || name.size() >= HEXARRAY_HTTP_PATH_LIMIT + 10) return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

int checked_find(const char* path, std::size_t path_size, hexarray_entry* entry) {
    asked.emplace_back(path, path_size);
    check(a_name(asked.back()));
    return http_fixture::find(path, path_size, entry);
}

std::size_t checked_list(const char* dir, std::size_t dir_size, std::size_t* count) {
    check(a_name(std::string(dir, dir_size)));
    return http_fixture::list(dir, dir_size, count);
}

const hexarray_collection collection = {http_fixture::count, http_fixture::entry, checked_find, checked_list,
                                        http_fixture::read};

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of an origin-form target, less its / and query, %XX decoded;
// false where an escape is not one.
bool decoded(const std::string& target, std::string& name) {
    const std::string path =
        target.substr(1, target.find('?') == std::string::npos ? std::string::npos : target.find('?') - 1);
    name.clear();
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            name += path[i];
            continue;
        }
        if (i + 2 >= path.size() || hex(path[i + 1]) < 0 || hex(path[i + 2]) < 0) return false;
        name += static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2]));
        i += 2;
    }
    return true;
}

// The target less the scheme and host of its absolute form, as the resolver takes it.
std::string origin_form(const std::string& target) {
    static const char scheme[] = "http://";
    if (target.size() < 7) return target;
    for (std::size_t i = 0; i < 7; ++i)
        if (std::tolower(static_cast<unsigned char>(target[i])) != scheme[i]) return target;
    const std::size_t at = target.find_first_of("/?", 7);
    if (at == std::string::npos) return "/";
    return target[at] == '?' ? "/" + target.substr(at) : target.substr(at);
}

bool ends_within(const char* buffer, std::size_t size) { return std::memchr(buffer, 0, size) != nullptr; }

bool one_line(const char* value) { return value == nullptr || std::strpbrk(value, "\r\n") == nullptr; }

// A header taken as the request has it, or left out.
struct field {
    bool present;
    std::string value;
};

// Absent, fuzzed bytes, or the start of a value the resolver reads, then fuzzed bytes.
field take(FuzzedDataProvider& fdp, std::size_t most, const std::string& start) {
    switch (fdp.ConsumeIntegralInRange(0, 2)) {
        case 0: return {false, std::string()};
        case 1: return {true, fdp.ConsumeRandomLengthString(most)};
        default: return {true, start + fdp.ConsumeRandomLengthString(most)};
    }
}

// A header's value as the request holds it: a pointer and a length, or NULL.
void give(const field& f, const char*& value, std::size_t& size) {
    value = f.present ? f.value.data() : nullptr;
    size = f.present ? f.value.size() : 0;
}

// Whether two answers say the same, field by field.
bool same(const hexarray_http_answer& a, const hexarray_http_answer& b) {
    const auto text = [](const char* x, const char* y) {
        return std::string(x != nullptr ? x : "-") == (y != nullptr ? y : "-");
    };
    return a.status == b.status && a.send == b.send && a.body == b.body && a.found == b.found && a.first == b.first &&
           a.length == b.length && a.representation_size == b.representation_size && a.message == b.message &&
           a.entry.name == b.entry.name && a.entry.data == b.entry.data && a.entry.gzip_data == b.entry.gzip_data &&
           text(a.content_type, b.content_type) && text(a.content_type_options, b.content_type_options) &&
           text(a.content_encoding, b.content_encoding) && text(a.etag, b.etag) &&
           text(a.cache_control, b.cache_control) && text(a.vary, b.vary) && text(a.accept_ranges, b.accept_ranges) &&
           text(a.content_range, b.content_range) && text(a.location, b.location) && text(a.allow, b.allow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    static const char* const methods[] = {"GET", "HEAD", "POST", "get"};
    const std::string method = methods[fdp.ConsumeIntegralInRange<std::size_t>(0, 3)];
    // Mostly a name of the collection, a folder's or another, with fuzzed bytes about it.
    std::string target;
    switch (fdp.ConsumeIntegralInRange(0, 3)) {
        case 0:
            target = "/" +
                     std::string(
                         http_fixture::files[fdp.ConsumeIntegralInRange<std::size_t>(0, http_fixture::count - 1)].name);
            break;
        case 1: target = "/"; break;
        case 2: target = "http://h/"; break;
        default: break;
    }
    target += fdp.ConsumeRandomLengthString(2100);
    // A tag of one of the entries, the file's or its gzip'd bytes'.
    const std::string tag =
        "\""s + http_fixture::files[fdp.ConsumeIntegralInRange<std::size_t>(0, http_fixture::count - 1)].sha256 +
        (fdp.ConsumeBool() ? "-gzip\"" : "\"");
    const field accept = take(fdp, 64, "gzip"), tags = take(fdp, 160, tag), range = take(fdp, 64, "bytes=");

    hexarray_http_request request{};
    request.method = method.data();
    request.method_size = method.size();
    request.target = target.data();
    request.target_size = target.size();
    give(accept, request.accept_encoding, request.accept_encoding_size);
    give(tags, request.if_none_match, request.if_none_match_size);
    give(range, request.range, request.range_size);

    asked.clear();
    hexarray_http_answer answer;
    const int status = hexarray_http_resolve(&collection, &request, &answer);
    check(status == answer.status);
    switch (status) {
        case 200:
        case 206:
        case 301:
        case 304:
        case 400:
        case 404:
        case 405:
        case 414:
        case 416: break;
        default: check(false);
    }
    check((status == 405) == (method != "GET" && method != "HEAD"));
    check(status != 304 || tags.present);
    check((status != 206 && status != 416) || (range.present && method == "GET"));
    check(ends_within(answer.content_type, sizeof answer.content_type) &&
          ends_within(answer.etag, sizeof answer.etag) &&
          ends_within(answer.content_range, sizeof answer.content_range) &&
          ends_within(answer.location, sizeof answer.location));
    check(one_line(answer.content_type) && one_line(answer.location) && one_line(answer.etag) &&
          one_line(answer.content_range));

    // An entry answers by the name looked up last, which is the target's
    // path decoded, with index.html after a folder's.
    check(answer.found == (status == 200 || status == 206 || status == 304 || status == 416));
    if (answer.found) {
        check(!asked.empty());
        const std::string name(answer.entry.name, answer.entry.name_size);
        check(name == asked.back());
        std::string path;
        check(decoded(origin_form(target), path));
        check(name == path || name == path + "index.html");
    }
    if (status == 301) {
        check(answer.location[0] == '/' && std::strlen(answer.location) >= 2);
        // A path of this site's, never a network path ("//host") to another.
        check(answer.location[1] != '/' && answer.location[1] != '\\');
    }

    // The bytes named lie within the entry's.
    const hexarray_entry& e = answer.entry;
    switch (answer.send) {
        case HEXARRAY_HTTP_SEND_DATA:
            check(e.data != nullptr && answer.first <= e.size && answer.length <= e.size - answer.first);
            check(answer.content_encoding == nullptr);
            break;
        case HEXARRAY_HTTP_SEND_GZIP:
            check(e.gzip_data != nullptr && answer.first <= e.gzip_size && answer.length <= e.gzip_size - answer.first);
            check(answer.content_encoding != nullptr && std::strcmp(answer.content_encoding, "gzip") == 0);
            break;
        case HEXARRAY_HTTP_SEND_INFLATE: {
            check(e.data == nullptr && answer.first <= e.size && answer.length <= e.size - answer.first);
            std::vector<unsigned char> whole(e.size);
            check(collection.read(&e, whole.data(), whole.size()) == HEXARRAY_READ_OK);
            break;
        }
        case HEXARRAY_HTTP_SEND_MESSAGE:
            check(answer.message != nullptr && answer.length == std::strlen(answer.message));
            break;
        case HEXARRAY_HTTP_SEND_NOTHING: check(status == 304 && answer.length == 0); break;
        default: check(false);
    }
    check(status != 206 || (answer.length != 0 && answer.first + answer.length <= answer.representation_size));

    // Nothing but the request decides the answer.
    hexarray_http_answer again;
    std::memset(&again, 0xa5, sizeof again);
    check(hexarray_http_resolve(&collection, &request, &again) == status);
    check(same(again, answer));
    return 0;
}
