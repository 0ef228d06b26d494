// hexarray/collection.hpp against a table written by hand, as the generator
// writes one: names that start one another, a byte above 0x7f, a file that
// is also a folder's name, an empty file, a 1-byte one, one file with gzip'd
// bytes. The expected answers come from the rules below (the table's order,
// a name below a folder), never from the header's own helpers. Built and run by
// tests/cmake/collection_view_test.cmake with each compiler and standard,
// under the strictest warnings, so the header must stay clean in them.
#include "hexarray/collection.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The C lookups of hexarray_collection.c.in over a table of the same names,
// which collection_view_test.cmake writes as c_web.
#ifdef TEST_WITH_C
#include "c_web.h"
#endif

#if defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
#include <ranges>
#define TEST_RANGES 1
#else
#define TEST_RANGES 0
#endif

namespace {

template <std::size_t N>
constexpr std::array<unsigned char, N> bytes_of(const char (&text)[N]) {
    std::array<unsigned char, N> out{};
    std::size_t at = 0;
    for (const char c : text) {
        out[at++] = static_cast<unsigned char>(c);
    }
    return out;
}

// Each file's bytes, and the gzip'd ones, with the 0 the generator puts after them.
constexpr auto html_data = bytes_of(
    "<!doctype html><title>hexarray</title>\n"
    "<p>embedded, embedded, embedded, embedded, embedded</p>\n");
constexpr std::array<unsigned char, 76> html_gz{
    {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0x51, 0x4c, 0xc9, 0x4f, 0x2e, 0xa9, 0x2c, 0x48,
     0x55, 0xc8, 0x28, 0xc9, 0xcd, 0xb1, 0xb3, 0x29, 0xc9, 0x2c, 0xc9, 0x49, 0xb5, 0xcb, 0x48, 0xad, 0x48, 0x2c, 0x2a,
     0x4a, 0xac, 0xb4, 0xd1, 0x87, 0xf0, 0xb9, 0x6c, 0x0a, 0xec, 0x52, 0x73, 0x93, 0x52, 0x53, 0x52, 0x52, 0x53, 0x74,
     0x14, 0x88, 0x63, 0xd9, 0xe8, 0x17, 0xd8, 0x71, 0x01, 0x00, 0x70, 0x22, 0x15, 0x5d, 0x5f, 0x00, 0x00, 0x00, 0x00}};
constexpr auto empty_data = bytes_of("");
constexpr auto binary_data = bytes_of("\xff\x00\x80\x7f\xc3\xa9");
constexpr auto ete_data = bytes_of("\xc3\xa9t\xc3\xa9\n");
constexpr auto text_data = bytes_of("text\n");
constexpr auto one_data = bytes_of("\x80");

constexpr const char* html_sha = "b49ed1bc13a38995a458d5dd5b5f979f9a981061689d7e6945b39505c401b88f";
constexpr const char* empty_sha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* binary_sha = "0a67ba3525b369498df66451668b03dc3ee24656e757016dd1a0cade13b03b33";
constexpr const char* ete_sha = "ac68ea8c75b70bbdab368d1d15defd92dbac45088a633fe8bab3355cb895dd77";
constexpr const char* text_sha = "b9e68e1bea3e5b19ca6b2f98b73a54b73daafaa250484902e09982e07a12e733";
constexpr const char* one_sha = "76be8b528d0075f7aae98d6fa57a6d3c83ae480a8469e668d7b0af968995ac71";

template <std::size_t N>
constexpr hexarray_entry file(std::string_view name, const std::array<unsigned char, N>& data, const char* sha256,
                              const char* mime) {
    return {name.data(), name.size(), data.data(), N - 1, sha256, mime, nullptr, 0};
}

template <std::size_t N, std::size_t G>
constexpr hexarray_entry gzipped(std::string_view name, const std::array<unsigned char, N>& data, const char* sha256,
                                 const char* mime, const std::array<unsigned char, G>& gzip) {
    return {name.data(), name.size(), data.data(), N - 1, sha256, mime, gzip.data(), G - 1};
}

}  // namespace

// A collection named web, declared and defined as the generator does.
extern "C" {
extern const hexarray_entry web_entries[];
extern const std::size_t web_count;
}

constexpr hexarray_entry web_entries[] = {
    file("a", text_data, text_sha, "application/octet-stream"),
    file("a-b", text_data, text_sha, "application/octet-stream"),
    file("a.b", binary_data, binary_sha, "application/octet-stream"),
    file("a.txt", text_data, text_sha, "text/plain"),
    file("a.txt.gz", binary_data, binary_sha, "application/gzip"),
    file("a/b", text_data, text_sha, "application/octet-stream"),
    file("a/b/c", text_data, text_sha, "application/octet-stream"),
    file("a_b", empty_data, empty_sha, "application/octet-stream"),
    file("a\xc3\xa9", ete_data, ete_sha, "application/octet-stream"),
    file("css/img/logo.png", binary_data, binary_sha, "image/png"),
    file("css/site.css", text_data, text_sha, "text/css"),
    file("css2/x", text_data, text_sha, "application/octet-stream"),
    file("dir", one_data, one_sha, "application/octet-stream"),
    file("dir-a/x", text_data, text_sha, "application/octet-stream"),
    file("dir/x", text_data, text_sha, "application/octet-stream"),
    gzipped("index.html", html_data, html_sha, "text/html", html_gz),
    file("index.html.gz", binary_data, binary_sha, "application/gzip"),
    file("\xc3\xa9t\xc3\xa9.txt", ete_data, ete_sha, "text/plain"),
    file("\xc3\xa9t\xc3\xa9/menu.txt", text_data, text_sha, "text/plain"),
};
const std::size_t web_count = std::size(web_entries);

namespace {

int failures = 0;

// A name with its bytes outside printable ASCII as \xNN, for messages.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            constexpr std::string_view digits = "0123456789abcdef";
            out += "\\x";
            out += digits[byte / 16];
            out += digits[byte % 16];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void expect(bool ok, std::string_view what, std::string_view subject) {
    if (!ok) {
        ++failures;
        const std::string message = std::string(what) + " " + shown(subject);
        static_cast<void>(std::fprintf(stderr, "FAILED: %s\n", message.c_str()));
    }
}

// The test's own reading of an entry's name, apart from hexarray::name().
std::string_view name_of(const hexarray_entry& entry) { return {entry.name, entry.name_size}; }

// The table's order: bytes compared as unsigned values, a name that starts
// another before it.
bool before(std::string_view left, std::string_view right) {
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) noexcept { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

// The entry of exactly this name, by looking at every one.
const hexarray_entry* linear_find(const hexarray::collection& site, std::string_view name) {
    for (const hexarray_entry& entry : site) {
        if (name_of(entry).size() == name.size() && std::equal(name.begin(), name.end(), name_of(entry).begin())) {
            return &entry;
        }
    }
    return nullptr;
}

// Whether a name is below the folder dir, given with or without its final
// /: "" and "/" (the top folder, without and with its /) hold every name,
// "dir" and "dir/" the names that start with "dir/".
bool below(std::string_view name, std::string_view dir) {
    if (dir.empty() || dir == "/") {
        return true;
    }
    std::string folder(dir);
    if (folder.back() != '/') {
        folder += '/';
    }
    return name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0;
}

std::vector<const hexarray_entry*> entries_of(const hexarray::collection& run) {
    std::vector<const hexarray_entry*> out;
    for (const hexarray_entry& entry : run) {
        out.push_back(&entry);
    }
    return out;
}

std::vector<std::string_view> names_of(const hexarray::collection& run) {
    std::vector<std::string_view> out;
    for (const hexarray_entry& entry : run) {
        out.push_back(name_of(entry));
    }
    return out;
}

// Every name, every start of one, and each with bytes after it that sort
// just before, at and after '/' and above 0x7f: the places where a search
// that is off by one or compares signed bytes goes wrong.
std::vector<std::string> probes(const hexarray::collection& site) {
    std::vector<std::string> out{"", "/", "//", "\xff", std::string(1, '\0')};
    for (const hexarray_entry& entry : site) {
        const std::string name(name_of(entry));
        for (std::size_t length = 0; length <= name.size(); ++length) {
            const std::string start = name.substr(0, length);
            out.push_back(start);
            for (const char next : std::string_view("\0-./0_\x7f\xc3\xff", 9)) {
                out.push_back(start + next);
            }
        }
    }
    return out;
}

// What may follow a name in the caller's buffer: a query, more of a path,
// a longer name's end, a 0 and a byte above 0x7f. A lookup given the name's
// length must not read them, nor let them steer its search.
constexpr std::array<std::string_view, 6> tails{{"", "?v=1", "/x", ".gz", std::string_view("\0", 1), "\xff"}};

void table_is_in_order(const hexarray::collection& site) {
    const hexarray_entry* previous = nullptr;
    for (const hexarray_entry& entry : site) {
        if (previous != nullptr) {
            expect(before(name_of(*previous), name_of(entry)), "fixture out of the table's order at", name_of(entry));
        }
        previous = &entry;
    }
}

void finds(const hexarray::collection& site) {
    for (const hexarray_entry& entry : site) {
        expect(site.find(name_of(entry)) == &entry, "find misses", name_of(entry));
        // A name that is not the end of its string, as a server's path is.
        const std::string longer = std::string(name_of(entry)) + "/x";
        expect(site.find(std::string_view(longer).substr(0, entry.name_size)) == &entry, "find of a part misses",
               name_of(entry));
    }
    const std::vector<std::string_view> missing{
        "",
        "a/",
        "/a",
        "A",
        "index",
        "css/",
        "css",
        "a/b/c/",
        "a//b",
        "./a",
        "css/site.cs",
        "index.html.g",
        "index.html.gzz",
        "a.t",
        "a.txt.g",
        "a.txt/",
        "di",
        "dir/",
        "dir-",
        "dir-a",
        "dir/x/",
        "\xc3\xa9t\xc3\xa9",
        "\xc3\xa9t\xc3\xa9/",
        std::string_view("a\0", 2),
        "\xc3\xa9t\xc3\xa9.TXT",
        "z",
        "\xff",
        "\x01",
    };
    for (const std::string_view name : missing) {
        expect(linear_find(site, name) == nullptr, "fixture holds a name that must be missing:", name);
        expect(site.find(name) == nullptr, "find gives an entry for", name);
    }
}

void lists(const hexarray::collection& site) {
    struct list_case {
        std::string_view dir;
        std::vector<std::string_view> names;
    };
    const std::vector<list_case> cases{
        {"a", {"a/b", "a/b/c"}},
        {"a/", {"a/b", "a/b/c"}},
        {"a/b", {"a/b/c"}},
        {"a/b/", {"a/b/c"}},
        {"a/b/c", {}},
        {"css", {"css/img/logo.png", "css/site.css"}},
        {"css/", {"css/img/logo.png", "css/site.css"}},
        {"css/img", {"css/img/logo.png"}},
        {"css2", {"css2/x"}},
        {"dir", {"dir/x"}},
        {"dir/", {"dir/x"}},
        {"dir-a", {"dir-a/x"}},
        {"dir-", {}},
        {"di", {}},
        {"a.txt", {}},
        {"cs", {}},
        {"c", {}},
        {"index.html", {}},
        {"index", {}},
        {"missing", {}},
        {"zzz", {}},
        {"A", {}},
        {"//", {}},
        {"/a", {}},
        {"a//", {}},
        {"a-b", {}},
        {"a\xc3\xa9", {}},
        {"\xc3\xa9t\xc3\xa9", {"\xc3\xa9t\xc3\xa9/menu.txt"}},
        {"\xc3\xa9t\xc3\xa9/", {"\xc3\xa9t\xc3\xa9/menu.txt"}},
        {"\xc3\xa9t\xc3\xa9.txt", {}},
        {"\xc3", {}},
    };
    for (const list_case& c : cases) {
        expect(names_of(site.list(c.dir)) == c.names, "list gives other names for", c.dir);
    }
    expect(names_of(site.list("")) == names_of(site), "list of \"\" is not every entry", "");
    expect(names_of(site.list("/")) == names_of(site), "list of \"/\" is not every entry", "");
    // A folder's run is a collection of its own, found in and listed again.
    const hexarray::collection css = site.list("css");
    expect(css.find("css/site.css") == site.find("css/site.css"), "find in a folder's run misses", "css/site.css");
    expect(css.find("css2/x") == nullptr, "find in a folder's run finds outside it", "css2/x");
    expect(css.find("a") == nullptr, "find in a folder's run finds before it", "a");
    expect(names_of(css.list("css/img")) == std::vector<std::string_view>{"css/img/logo.png"},
           "list in a folder's run gives other names for", "css/img");
    expect(css.list("a").empty() && css.list("index.html").empty(), "list in a folder's run looks outside it", "css");
}

// find and list against a look at every entry, on every run of the table,
// so that each name meets the binary search at each place a middle can be.
void agrees_with_every_entry(const hexarray::collection& site) {
    const std::vector<std::string> dirs = probes(site);
    for (std::size_t from = 0; from <= site.size(); ++from) {
        for (std::size_t to = from; to <= site.size(); ++to) {
            const hexarray::collection run(std::next(site.begin(), static_cast<std::ptrdiff_t>(from)), to - from);
            const std::string where = "in the run [" + std::to_string(from) + ", " + std::to_string(to) + ") on";
            for (const std::string& probe : dirs) {
                for (const std::string_view tail : tails) {
                    const std::string buffer = probe + std::string(tail);
                    expect(run.find(std::string_view(buffer).substr(0, probe.size())) == linear_find(run, probe),
                           "find with " + shown(tail) + " after the name disagrees with a look at every entry " + where,
                           probe);
                }
                std::vector<const hexarray_entry*> expected;
                for (const hexarray_entry& entry : run) {
                    if (below(name_of(entry), probe)) {
                        expected.push_back(&entry);
                    }
                }
                expect(entries_of(run.list(probe)) == expected, "list disagrees with a look at every entry " + where,
                       probe);
            }
        }
    }
}

void iterates(const hexarray::collection& site) {
    std::vector<std::string_view> seen;
    for (const hexarray_entry& entry : site) {
        seen.push_back(name_of(entry));
    }
    std::vector<std::string_view> table;
    for (const hexarray_entry& entry : web_entries) {
        table.push_back(name_of(entry));
    }
    expect(seen == table, "range-for gives other entries than the table's", "");
    expect(site.size() == web_count && !site.empty(), "size or empty is not the table's", "");
    expect(site.begin() == &*std::begin(web_entries) && site.data() == site.begin(), "begin is not the table's", "");

    const auto png = std::find_if(site.begin(), site.end(), [](const hexarray_entry& entry) noexcept {
        return std::string_view(entry.mime) == "image/png";
    });
    expect(png != site.end() && name_of(*png) == "css/img/logo.png", "std::find_if misses", "image/png");
}

void reads_entries(const hexarray::collection& site) {
    struct bytes_case {
        std::string_view name;
        std::vector<unsigned char> data;
        std::vector<unsigned char> gzip;
        std::string_view mime;
    };
    const std::vector<bytes_case> cases{
        {"a.b", {0xff, 0x00, 0x80, 0x7f, 0xc3, 0xa9}, {}, "application/octet-stream"},
        {"a_b", {}, {}, "application/octet-stream"},
        {"\xc3\xa9t\xc3\xa9.txt", {0xc3, 0xa9, 't', 0xc3, 0xa9, '\n'}, {}, "text/plain"},
        {"index.html", std::vector<unsigned char>(html_data.begin(), std::prev(html_data.end())),
         std::vector<unsigned char>(html_gz.begin(), std::prev(html_gz.end())), "text/html"},
        {"css/site.css", {'t', 'e', 'x', 't', '\n'}, {}, "text/css"},
        {"dir", {0x80}, {}, "application/octet-stream"},
    };
    for (const bytes_case& c : cases) {
        const hexarray_entry* entry = linear_find(site, c.name);
        if (entry == nullptr) {
            expect(false, "fixture has no entry", c.name);
            continue;
        }
        const auto data = hexarray::bytes(*entry);
        const auto gzip = hexarray::gzip_bytes(*entry);
        expect(data.size() == c.data.size() && std::equal(data.begin(), data.end(), c.data.begin()) &&
                   data.empty() == c.data.empty(),
               "bytes gives other bytes for", c.name);
        expect(gzip.size() == c.gzip.size() && std::equal(gzip.begin(), gzip.end(), c.gzip.begin()) &&
                   gzip.empty() == c.gzip.empty(),
               "gzip_bytes gives other bytes for", c.name);
        expect(hexarray::mime(*entry) == c.mime, "mime gives another type for", c.name);
    }
    for (const hexarray_entry& entry : site) {
        expect(hexarray::name(entry) == name_of(entry) && hexarray::name(entry).data() == entry.name,
               "name is not the entry's", name_of(entry));
        expect(hexarray::sha256(entry).size() == 64 && hexarray::sha256(entry).data() == entry.sha256,
               "sha256 is not the entry's 64 digits", name_of(entry));
        expect(hexarray::bytes(entry).data() == entry.data, "bytes is not a view of the entry's own", name_of(entry));
    }
    // What a table of another origin might leave out reads as nothing.
    constexpr hexarray_entry bare{"bare", 4, nullptr, 0, nullptr, nullptr, nullptr, 0};
    expect(hexarray::bytes(bare).empty() && hexarray::gzip_bytes(bare).empty() && hexarray::mime(bare).empty() &&
               hexarray::sha256(bare).empty(),
           "an entry without its fields does not read as empty", "bare");
}

void empty_collections() {
    const std::vector<hexarray::collection> empties{
        hexarray::collection(),
        hexarray::collection(nullptr, 0),
        hexarray::collection(web_entries, 0),
    };
    for (const hexarray::collection& none : empties) {
        int visits = 0;
        for (const hexarray_entry& entry : none) {
            static_cast<void>(entry);
            ++visits;
        }
        expect(visits == 0 && none.empty() && none.begin() == none.end(), "an empty collection holds entries", "");
        for (const std::string_view name : {"", "a", "a/b", "/"}) {
            expect(none.find(name) == nullptr, "find in an empty collection gives an entry for", name);
            expect(none.list(name).empty(), "list in an empty collection gives entries for", name);
        }
    }
}

#ifdef TEST_WITH_C
// The view and C's _list give the same run for a folder, and both the one
// written here: the top folder with and without its /, a folder with and
// without it, and a name that only starts a folder's.
void agrees_with_c(const hexarray::collection& site) {
    std::vector<std::string_view> c_names;
    for (std::size_t at = 0; at < c_web_count; ++at) {
        c_names.push_back(name_of(*std::next(c_web_entries, static_cast<std::ptrdiff_t>(at))));
    }
    expect(c_names == names_of(site), "the C table holds other names than the fixture's", "c_web");
    struct folder_case {
        std::string_view dir;
        std::size_t count;
    };
    const std::vector<folder_case> cases{
        {"", web_count}, {"/", web_count}, {"css", 2}, {"css/", 2}, {"cs", 0},    {"css/img/", 1},
        {"//", 0},       {"a", 2},         {"dir", 1}, {"dir/", 1}, {"dir-a", 1}, {"a.txt", 0},
    };
    for (const folder_case& c : cases) {
        std::size_t c_count = 99;
        const hexarray_entry* c_run = c_web_list(c.dir.data(), c.dir.size(), &c_count);
        expect(c_count == c.count, "C's _list gives another count for", c.dir);
        // The header allows a null count: the same run, by its first entry.
        expect(c_web_list(c.dir.data(), c.dir.size(), nullptr) == c_run,
               "C's _list with a null count gives another run for", c.dir);
        const hexarray::collection view_run = site.list(c.dir);
        expect(view_run.size() == c.count, "list gives another count for", c.dir);
        if (c_count == view_run.size() && c_run != nullptr) {
            const hexarray::collection c_collection(c_run, c_count);
            expect(names_of(c_collection) == names_of(view_run), "list and C's _list give other names for", c.dir);
        }
    }

    // C's _find of every probe, with what may follow it in the caller's
    // buffer, finds the entry at the place the fixture's own look finds it.
    for (const std::string& probe : probes(site)) {
        const hexarray_entry* want = linear_find(site, probe);
        const std::ptrdiff_t want_at = want == nullptr ? -1 : std::distance(site.begin(), want);
        for (const std::string_view tail : tails) {
            const std::string buffer = probe + std::string(tail);
            const hexarray_entry* got = c_web_find(buffer.data(), probe.size());
            const std::ptrdiff_t got_at = got == nullptr ? -1 : std::distance(&*c_web_entries, got);
            expect(got_at == want_at, "C's _find with " + shown(tail) + " after the name gives another entry for",
                   probe);
        }
    }
    // A server's path with its query cut off at the ?, in C and in the view.
    const char* const request = "a.txt?v=1";
    const std::size_t path_size = std::strcspn(request, "?");
    const hexarray_entry* c_found = c_web_find(request, path_size);
    expect(c_found != nullptr && name_of(*c_found) == "a.txt", "C's _find of a path cut at its ? misses", request);
    const hexarray_entry* view_found = site.find(std::string_view(request, path_size));
    expect(view_found != nullptr && name_of(*view_found) == "a.txt", "find of a path cut at its ? misses", request);
}
#endif

#if TEST_RANGES
void ranges(const hexarray::collection& site) {
    static_assert(std::ranges::contiguous_range<hexarray::collection>);
    static_assert(std::ranges::sized_range<hexarray::collection>);
    static_assert(std::ranges::common_range<hexarray::collection>);
    static_assert(std::ranges::view<hexarray::collection>);
    static_assert(std::ranges::borrowed_range<hexarray::collection>);
    static_assert(std::is_same_v<std::ranges::range_value_t<hexarray::collection>, hexarray_entry>);
    static_assert(std::is_same_v<hexarray::byte_span, std::span<const unsigned char>>);

    // A borrowed range: the entry found in a temporary run is the table's, not dangling.
    const auto logo = std::ranges::find_if(
        site.list("css"), [](const hexarray_entry& entry) noexcept { return hexarray::mime(entry) == "image/png"; });
    static_assert(std::is_same_v<decltype(logo), const hexarray_entry* const>);
    expect(logo == linear_find(site, "css/img/logo.png"), "std::ranges::find_if misses", "image/png");

    // libstdc++'s views need the whole of C++20's concepts, which clang 14 lacks.
#if __cpp_concepts >= 202002L
    std::vector<std::string_view> with_gzip;
    for (const hexarray_entry& entry :
         site | std::views::filter([](const hexarray_entry& e) noexcept { return !hexarray::gzip_bytes(e).empty(); })) {
        with_gzip.push_back(name_of(entry));
    }
    expect(with_gzip == std::vector<std::string_view>{"index.html"}, "std::views::filter gives other entries", "gzip");

    std::vector<std::string_view> names;
    for (const std::string_view name : site.list("a") | std::views::transform(hexarray::name)) {
        names.push_back(name);
    }
    expect(names == std::vector<std::string_view>{"a/b", "a/b/c"}, "std::views::transform gives other names", "a");
#endif
    expect(std::ranges::size(site) == web_count && std::ranges::data(site) == site.begin(),
           "std::ranges::size or data is not the table's", "");
}
#endif

// Lookups are constant expressions over a constant table.
constexpr hexarray::collection constant_site(web_entries, std::size(web_entries));
static_assert(constant_site.find("css/site.css") != nullptr &&
              hexarray::name(*constant_site.find("css/site.css")) == "css/site.css");
static_assert(constant_site.find("css") == nullptr);
static_assert(constant_site.list("a").size() == 2 && constant_site.list("css2/").size() == 1 &&
              constant_site.list("/").size() == std::size(web_entries));
static_assert(hexarray::bytes(*constant_site.find("a.b")).size() == 6);
// Both, since a span's empty() and size() are each a place to be wrong.
static_assert(hexarray::bytes(*constant_site.find("a_b")).empty() &&
              hexarray::bytes(*constant_site.find("a_b")).size() == 0);  // NOLINT(readability-container-size-empty)
static_assert(!hexarray::bytes(*constant_site.find("dir")).empty() &&
              hexarray::bytes(*constant_site.find("dir")).size() == 1);
static_assert(constant_site.find(std::string_view("a.txt?v=1", 5)) != nullptr &&
              constant_site.find(std::string_view("dir-a/x", 3)) == constant_site.find("dir"));
// Where the library has no std::span (C++17), the bytes are the header's own span, which this program then
// checks. gcc 10's C++20 says 201709L yet has std::span, so the library's macro decides, not __cplusplus.
#if !defined(__cpp_lib_span)
static_assert(HEXARRAY_HAS_SPAN == 0);
#endif
static_assert(hexarray::gzip_bytes(*constant_site.find("index.html")).size() == 75);
static_assert(hexarray::collection(nullptr, 0).find("a") == nullptr && hexarray::collection().list("").empty());

}  // namespace

int main() {
    const hexarray::collection site(web_entries, web_count);
    table_is_in_order(site);
    finds(site);
    lists(site);
    agrees_with_every_entry(site);
    iterates(site);
    reads_entries(site);
    empty_collections();
#ifdef TEST_WITH_C
    agrees_with_c(site);
#endif
#if TEST_RANGES
    ranges(site);
#endif
    if (failures != 0) {
        static_cast<void>(std::fprintf(stderr, "%d checks failed\n", failures));
        return 1;
    }
    return 0;
}
