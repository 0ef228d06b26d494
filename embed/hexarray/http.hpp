// The HTTP resolver of hexarray_http.h in the C++ view: a collection and
// string_views in, the same answer out.
//
//   #include "web.h"
//   #include "hexarray/http.hpp"
//
//   const hexarray::collection web(web_collection);
//   hexarray::http::request request;
//   request.method = "GET";
//   request.target = "/docs/?v=2";
//   request.accept_encoding = "gzip";         // an empty view: no such header
//   const hexarray_http_answer answer = hexarray::http::resolve(web, request);
//
// Header-only, from C++17, nothing thrown and nothing allocated; the views
// need not end in a 0. Link the resolver's hexarray_http.c (CMake:
// hexarray_http(target)).
#ifndef HEXARRAY_HTTP_HPP
#define HEXARRAY_HTTP_HPP

#include "hexarray/collection.hpp"  // IWYU pragma: export
#include "hexarray_http.h"          // IWYU pragma: export

#include <string_view>

namespace hexarray::http {

// A request's fields; a header the request lacks is an empty view, as one
// sent empty is the same to the resolver. Give range empty where the
// request has If-Range (the resolver does not compare it).
struct request {
    std::string_view method;
    std::string_view target;
    std::string_view accept_encoding;
    std::string_view if_none_match;
    std::string_view range;
};

// hexarray_http_resolve() on the view's collection; answer.status is the status.
[[nodiscard]] inline hexarray_http_answer resolve(const collection& files, const request& asked) noexcept {
    // A default view's pointer is its own, not a header's: NULL says "absent".
    const auto field = [](std::string_view value) noexcept { return value.empty() ? nullptr : value.data(); };
    hexarray_http_request fields{field(asked.method),        asked.method.size(),          field(asked.target),
                                 asked.target.size(),        field(asked.accept_encoding), asked.accept_encoding.size(),
                                 field(asked.if_none_match), asked.if_none_match.size(),   field(asked.range),
                                 asked.range.size()};
    // A default view has no collection: the resolver then finds nothing, as in an empty one.
    static constexpr hexarray_collection none{
        0, [](std::size_t, hexarray_entry*) noexcept { return 0; },
        [](const char*, std::size_t, hexarray_entry*) noexcept { return 0; },
        [](const char*, std::size_t, std::size_t* count) noexcept -> std::size_t {
            if (count != nullptr) *count = 0;
            return 0;
        },
        [](const hexarray_entry*, void*, std::size_t) noexcept { return int{HEXARRAY_READ_CORRUPT}; }};
    hexarray_http_answer answer;
    hexarray_http_resolve(files.c_collection() != nullptr ? files.c_collection() : &none, &fields, &answer);
    return answer;
}

// The bytes an answer sends: a view into the collection or the message, or
// empty where the answer sends nothing, or HEXARRAY_HTTP_SEND_INFLATE
// (read the entry with the view's read(), then take first, length).
[[nodiscard]] inline std::string_view content(const hexarray_http_answer& answer) noexcept {
    const void* bytes = nullptr;
    switch (answer.send) {
        case HEXARRAY_HTTP_SEND_DATA: bytes = answer.entry.data; break;
        case HEXARRAY_HTTP_SEND_GZIP: bytes = answer.entry.gzip_data; break;
        case HEXARRAY_HTTP_SEND_MESSAGE: return {answer.message, answer.length};
        default: return {};
    }
    std::string_view sent(static_cast<const char*>(bytes), answer.first + answer.length);
    sent.remove_prefix(answer.first);
    return sent;
}

}  // namespace hexarray::http

#endif
