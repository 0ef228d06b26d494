// hexarray/collection.hpp over a collection written by hand as the
// generator's NAME_entry, NAME_find, NAME_list and NAME_read behave: names
// that start one another, bytes above 0x7f, a file that is also a folder's
// name, an empty file, a 1-byte one, one file stored only gzip'd (the bytes
// of gzip -9n). The expected answers come from the rules below (the table's
// order, a name below a folder) and bytes written out here, never from the
// header's own helpers. Built and run by tests/cmake/collection_view_test.cmake
// with each compiler and standard, under the strictest warnings, so the
// header must stay clean in them.
#include "hexarray/collection.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__cpp_lib_ranges) && __cpp_lib_ranges >= 201911L
#include <ranges>
// Always defined, as 1 or 0, so a plain #if can test it; the same switch guards both ranges() and
// its call in main, so neither is compiled without the other.
#define TEST_RANGES 1
#else
#define TEST_RANGES 0
#endif

// The collection "hand", declared as a generated NAME.h declares one.
extern "C" {
extern const std::size_t hand_count;
extern const hexarray_collection hand_collection;
int hand_entry(std::size_t index, hexarray_entry* entry);
int hand_find(const char* path, std::size_t path_size, hexarray_entry* entry);
std::size_t hand_list(const char* dir, std::size_t dir_size, std::size_t* count);
int hand_read(const hexarray_entry* entry, void* buffer, std::size_t buffer_size);
}

namespace {

// A view at namespace scope is constant-initialized, with the collection
// only declared: nothing runs for it at start-up.
constexpr hexarray::collection constant_hand(hand_collection);

// Taking the literal by array reference keeps zero bytes inside it and counts the closing 0 in N:
// "text\n" gives six elements for five bytes of text. The element builders below subtract that one
// again.
template <std::size_t N>
constexpr std::array<unsigned char, N> bytes_of(const char (&text)[N]) {
    // The braces are needed: before C++20 a constexpr function may not declare a variable without
    // initializing it.
    std::array<unsigned char, N> out{};
    std::size_t at = 0;
    for (const char c : text) {
        out[at++] = static_cast<unsigned char>(c);
    }
    return out;
}

// Each file's bytes, with the 0 the generator puts after them, and index.html
// gzip'd by gzip -9n, which is all the collection holds of it.
constexpr auto html_data = bytes_of(
    "<!doctype html><title>hexarray</title>\n"
    "<p>embedded, embedded, embedded, embedded, embedded</p>\n");
constexpr std::array<unsigned char, 75> html_gz{
    {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0x51, 0x4c, 0xc9, 0x4f, 0x2e, 0xa9, 0x2c, 0x48,
     0x55, 0xc8, 0x28, 0xc9, 0xcd, 0xb1, 0xb3, 0x29, 0xc9, 0x2c, 0xc9, 0x49, 0xb5, 0xcb, 0x48, 0xad, 0x48, 0x2c, 0x2a,
     0x4a, 0xac, 0xb4, 0xd1, 0x87, 0xf0, 0xb9, 0x6c, 0x0a, 0xec, 0x52, 0x73, 0x93, 0x52, 0x53, 0x52, 0x52, 0x53, 0x74,
     0x14, 0x88, 0x63, 0xd9, 0xe8, 0x17, 0xd8, 0x71, 0x01, 0x00, 0x70, 0x22, 0x15, 0x5d, 0x5f, 0x00, 0x00, 0x00}};
constexpr auto empty_data = bytes_of("");
constexpr auto binary_data = bytes_of("\xff\x00\x80\x7f\xc3\xa9");
constexpr auto ete_data = bytes_of("\xc3\xa9t\xc3\xa9\n");
constexpr auto text_data = bytes_of("text\n");
constexpr auto one_data = bytes_of("\x80");

// sha256sum of each file.
#define HTML_SHA "b49ed1bc13a38995a458d5dd5b5f979f9a981061689d7e6945b39505c401b88f"
#define EMPTY_SHA "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
#define BINARY_SHA "0a67ba3525b369498df66451668b03dc3ee24656e757016dd1a0cade13b03b33"
#define ETE_SHA "ac68ea8c75b70bbdab368d1d15defd92dbac45088a633fe8bab3355cb895dd77"
#define TEXT_SHA "b9e68e1bea3e5b19ca6b2f98b73a54b73daafaa250484902e09982e07a12e733"
#define ONE_SHA "76be8b528d0075f7aae98d6fa57a6d3c83ae480a8469e668d7b0af968995ac71"

template <std::size_t N>
constexpr hexarray_entry stored(std::string_view name, const std::array<unsigned char, N>& data, const char* mime) {
    return {name.data(), name.size(), data.data(), N - 1, nullptr, 0, mime, {}};
}

// The entries as NAME_entry fills them, in the table's order; the SHA-256
// goes in apart, since a char array takes a literal only in an initializer.
struct record {
    hexarray_entry entry;
    std::string_view sha256;
};

constexpr std::array<record, 19> records{{
    {stored("a", text_data, "application/octet-stream"), TEXT_SHA},
    {stored("a-b", text_data, "application/octet-stream"), TEXT_SHA},
    {stored("a.b", binary_data, "application/octet-stream"), BINARY_SHA},
    {stored("a.txt", text_data, "text/plain"), TEXT_SHA},
    {stored("a.txt.gz", binary_data, "application/gzip"), BINARY_SHA},
    {stored("a/b", text_data, "application/octet-stream"), TEXT_SHA},
    {stored("a/b/c", text_data, "application/octet-stream"), TEXT_SHA},
    {stored("a_b", empty_data, "application/octet-stream"), EMPTY_SHA},
    {stored("a\xc3\xa9", ete_data, "application/octet-stream"), ETE_SHA},
    {stored("css/img/logo.png", binary_data, "image/png"), BINARY_SHA},
    {stored("css/site.css", text_data, "text/css"), TEXT_SHA},
    {stored("css2/x", text_data, "application/octet-stream"), TEXT_SHA},
    {stored("dir", one_data, "application/octet-stream"), ONE_SHA},
    {stored("dir-a/x", text_data, "application/octet-stream"), TEXT_SHA},
    {stored("dir/x", text_data, "application/octet-stream"), TEXT_SHA},
    {{"index.html", 10, nullptr, html_data.size() - 1, html_gz.data(), html_gz.size(), "text/html", {}}, HTML_SHA},
    {stored("index.html.gz", binary_data, "application/gzip"), BINARY_SHA},
    {stored("\xc3\xa9t\xc3\xa9.txt", ete_data, "text/plain"), ETE_SHA},
    {stored("\xc3\xa9t\xc3\xa9/menu.txt", text_data, "text/plain"), TEXT_SHA},
}};

// The test's own reading of an entry's name, apart from hexarray::name().
std::string_view name_of(const hexarray_entry& entry) { return {entry.name, entry.name_size}; }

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

void fill(const record& from, hexarray_entry* entry) {
    *entry = from.entry;
    std::copy(from.sha256.begin(), from.sha256.end(), std::begin(entry->sha256));
}

// What the generator's NAME_read does for a stored entry (a copy) and a
// compressed one: the one gzip'd file here inflates to index.html's bytes,
// and any other gzip'd bytes are corrupt.
int read_as_generated(const hexarray_entry* entry, void* buffer, std::size_t buffer_size) {
    if (buffer_size < entry->size) {
        return HEXARRAY_READ_SHORT_BUFFER;
    }
    const unsigned char* from = entry->data;
    if (from == nullptr) {
        if (entry->gzip_size != html_gz.size() || entry->size != html_data.size() - 1 ||
            std::memcmp(entry->gzip_data, html_gz.data(), html_gz.size()) != 0) {
            return HEXARRAY_READ_CORRUPT;
        }
        from = html_data.data();
    }
    std::memcpy(buffer, from, entry->size);
    return HEXARRAY_READ_OK;
}

// What the next read of the collection "answering" answers, whatever the entry.
int next_answer = HEXARRAY_READ_OK;

}  // namespace

extern "C" {
const std::size_t hand_count = records.size();

int hand_entry(std::size_t index, hexarray_entry* entry) {
    if (index >= records.size()) {
        return 0;
    }
    fill(records.at(index), entry);
    return 1;
}

int hand_find(const char* path, std::size_t path_size, hexarray_entry* entry) {
    const std::string_view wanted(path, path_size);
    for (const record& r : records) {
        if (name_of(r.entry) == wanted) {
            fill(r, entry);
            return 1;
        }
    }
    return 0;
}

std::size_t hand_list(const char* dir, std::size_t dir_size, std::size_t* count) {
    const std::string_view folder(dir, dir_size);
    std::size_t first = records.size();
    std::size_t found = 0;
    for (std::size_t at = 0; at < records.size(); ++at) {
        if (below(name_of(records.at(at).entry), folder)) {
            first = std::min(first, at);
            ++found;
        }
    }
    if (count != nullptr) {
        *count = found;
    }
    return first;
}

int hand_read(const hexarray_entry* entry, void* buffer, std::size_t buffer_size) {
    return read_as_generated(entry, buffer, buffer_size);
}

const hexarray_collection hand_collection = {records.size(), hand_entry, hand_find, hand_list, hand_read};

// An empty collection, as the generator writes one.
static int none_entry(std::size_t, hexarray_entry*) { return 0; }
static int none_find(const char*, std::size_t, hexarray_entry*) { return 0; }
static std::size_t none_list(const char*, std::size_t, std::size_t* count) {
    if (count != nullptr) {
        *count = 0;
    }
    return 0;
}
static const hexarray_collection none_collection = {0, none_entry, none_find, none_list, hand_read};

// hand's table, whose read answers what the test sets, as a collection
// whose decompressor cannot be allocated does, or one of another origin.
static int answering_read(const hexarray_entry*, void*, std::size_t) { return next_answer; }
static const hexarray_collection answering_collection = {records.size(), hand_entry, hand_find, hand_list,
                                                         answering_read};
}

namespace {

// Raised by expect() and read once by main at the end, so one failed check does not hide the ones
// after it.
int failures = 0;

// A name with its bytes outside printable ASCII as \xNN, for messages.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned copy matters where char is signed: there 0xc3 is negative, and dividing it
        // would give a negative index into the digits.
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            constexpr std::string_view digits = "0123456789abcdef";
            out += "\\x";
            // For 0xc3, which is 195, 195 / 16 is 12 and gives 'c', and 195 % 16 is 3 and gives
            // '3'.
            out += digits[byte / 16];
            out += digits[byte % 16];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reports and returns, never stops the caller. Code that goes on to use the value it checked, such
// as a pointer from a lookup, has to test it itself.
void expect(bool ok, std::string_view what, std::string_view subject) {
    if (!ok) {
        ++failures;
        const std::string message = std::string(what) + " " + shown(subject);
        static_cast<void>(std::fprintf(stderr, "FAILED: %s\n", message.c_str()));
    }
}

// Every field alike; the SHA-256 as its 65 chars.
bool same(const hexarray_entry& a, const hexarray_entry& b) {
    return a.name == b.name && a.name_size == b.name_size && a.data == b.data && a.size == b.size &&
           a.gzip_data == b.gzip_data && a.gzip_size == b.gzip_size && a.mime == b.mime &&
           std::equal(std::begin(a.sha256), std::end(a.sha256), std::begin(b.sha256));
}

// The table's order: bytes compared as unsigned values, a name that starts
// another before it.
bool before(std::string_view left, std::string_view right) {
    // With signed bytes 0xc3 would be -61 and "a\xc3\xa9" would sort before "a_b"; as unsigned
    // values 0x5f is less than 0xc3 and it comes after. Two equal names give false either way
    // round.
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) noexcept { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
}

std::vector<std::string_view> names_of(const hexarray::collection& run) {
    std::vector<std::string_view> out;
    for (const hexarray_entry entry : run) {
        out.push_back(name_of(entry));
    }
    return out;
}

// The entry of exactly this name in the run, by looking at every one.
std::optional<hexarray_entry> linear_find(const hexarray::collection& run, std::string_view name) {
    for (const hexarray_entry entry : run) {
        if (name_of(entry) == name) {
            return entry;
        }
    }
    return std::nullopt;
}

bool same_found(const std::optional<hexarray_entry>& a, const std::optional<hexarray_entry>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Every name, every start of one, and each with bytes after it that sort
// just before, at and after '/' and above 0x7f: the places where a run's
// bounds, off by one or compared as signed bytes, go wrong.
std::vector<std::string> probes() {
    std::vector<std::string> out{"", "/", "//", "\xff", std::string(1, '\0')};
    for (const record& r : records) {
        const std::string name(name_of(r.entry));
        for (std::size_t length = 0; length <= name.size(); ++length) {
            const std::string start = name.substr(0, length);
            out.push_back(start);
            for (const char next : std::string_view("\0-./0_\x7f\xc3\xff", 9)) {
                out.push_back(start + next);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// What may follow a name in the caller's buffer: a query, more of a path,
// a longer name's end, a 0 and a byte above 0x7f. A lookup given the name's
// length must not read them, nor let them steer its search.
constexpr std::array<std::string_view, 6> tails{{"", "?v=1", "/x", ".gz", std::string_view("\0", 1), "\xff"}};

void fixture_is_in_order() {
    for (std::size_t at = 1; at < records.size(); ++at) {
        expect(before(name_of(records.at(at - 1).entry), name_of(records.at(at).entry)),
               "fixture out of the table's order at", name_of(records.at(at).entry));
    }
}

void iterates(const hexarray::collection& site) {
    std::vector<std::string_view> table;
    table.reserve(records.size());
    for (const record& r : records) {
        table.push_back(name_of(r.entry));
    }
    expect(names_of(site) == table, "range-for gives other entries than the table's", "");
    expect(site.size() == records.size() && !site.empty(), "size or empty is not the table's", "");
    std::size_t at = 0;
    for (const hexarray_entry entry : site) {
        hexarray_entry expected{};
        fill(records.at(at), &expected);
        expect(same(entry, expected) && same(site[at], expected), "an entry's fields are not NAME_entry's",
               table.at(at));
        ++at;
    }
    expect(same(site[site.size()], hexarray_entry{}) && same(site.list("css")[2], hexarray_entry{}),
           "an index past the end gives more than nulls", "");

    // An iterator is an index: its arithmetic is the index's.
    const hexarray::collection::iterator first = site.begin();
    const hexarray::collection::iterator last = site.end();
    expect(last - first == static_cast<std::ptrdiff_t>(records.size()) && first - last == -(last - first),
           "end - begin is not the size", "");
    expect(name_of(first[15]) == "index.html" && name_of(*(last - 1)) == table.back() &&
               name_of(*(2 + first)) == "a.b" && (first + 15).index() == 15,
           "an iterator's offset reads another entry", "");
    hexarray::collection::iterator walk = first;
    walk += 5;
    expect(name_of(*walk++) == "a/b" && name_of(*walk) == "a/b/c" && name_of(*--walk) == "a/b", "++ or -- misstep", "");
    walk -= 5;
    expect(walk == first && walk != last && first < last && last > first && first <= walk && walk >= first &&
               !(last <= first),
           "iterators compare other than their indices", "");
    const hexarray::collection css = site.list("css");
    expect(css.begin().index() == 9 && css.end().index() == 11 && name_of(css[1]) == "css/site.css",
           "a folder's run stands elsewhere in the table", "css");

    const auto png = std::find_if(site.begin(), site.end(), [](const hexarray_entry& entry) noexcept {
        return hexarray::mime(entry) == "image/png";
    });
    expect(png != site.end() && name_of(*png) == "css/img/logo.png", "std::find_if misses", "image/png");
}

void finds(const hexarray::collection& site) {
    for (const record& r : records) {
        const std::optional<hexarray_entry> found = site.find(name_of(r.entry));
        expect(found && found->name == r.entry.name && found->data == r.entry.data, "find misses", name_of(r.entry));
        // A name that is not the end of its string, as a server's path is.
        const std::string longer = std::string(name_of(r.entry)) + "/x";
        const std::optional<hexarray_entry> part = site.find(std::string_view(longer).substr(0, r.entry.name_size));
        expect(part && part->name == r.entry.name, "find of a part misses", name_of(r.entry));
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
        expect(!linear_find(site, name), "fixture holds a name that must be missing:", name);
        expect(!site.find(name), "find gives an entry for", name);
    }
    expect(!site.find(std::string_view()), "find of a null string_view gives an entry", "");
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
        {"a/b/c", {}},
        {"css", {"css/img/logo.png", "css/site.css"}},
        {"css/img", {"css/img/logo.png"}},
        {"css2", {"css2/x"}},
        {"dir", {"dir/x"}},
        {"dir-a", {"dir-a/x"}},
        {"dir-", {}},
        {"di", {}},
        {"a.txt", {}},
        {"cs", {}},
        {"index.html", {}},
        {"zzz", {}},
        {"//", {}},
        {"/a", {}},
        {"a\xc3\xa9", {}},
        {"\xc3\xa9t\xc3\xa9", {"\xc3\xa9t\xc3\xa9/menu.txt"}},
        {"\xc3\xa9t\xc3\xa9/", {"\xc3\xa9t\xc3\xa9/menu.txt"}},
        {"\xc3", {}},
    };
    for (const list_case& c : cases) {
        expect(names_of(site.list(c.dir)) == c.names, "list gives other names for", c.dir);
    }
    expect(names_of(site.list("")) == names_of(site) && names_of(site.list("/")) == names_of(site),
           "list of the top folder is not every entry", "");
    // A folder's run is a collection of its own, found in and listed again,
    // and nothing outside it: NAME_find and NAME_list answer for the whole.
    const hexarray::collection css = site.list("css");
    expect(css.find("css/site.css").has_value() && !css.find("css2/x") && !css.find("a") && !css.find("index.html"),
           "find in a folder's run looks outside it", "css");
    expect(names_of(css.list("css/img")) == std::vector<std::string_view>{"css/img/logo.png"},
           "list in a folder's run gives other names for", "css/img");
    expect(css.list("a").empty() && css.list("index.html").empty() && names_of(css.list("")) == names_of(css),
           "list in a folder's run looks outside it", "css");
}

// find and list against a look at every entry, in the whole collection and
// in each folder's run of it, for every probe and what may follow it.
void agrees_with_every_entry(const hexarray::collection& site) {
    const std::vector<std::string> all = probes();
    std::vector<hexarray::collection> runs{site};
    for (const std::string& probe : all) {
        const hexarray::collection run = site.list(probe);
        if (std::none_of(runs.begin(), runs.end(), [&run](const hexarray::collection& seen) {
                return seen.begin().index() == run.begin().index() && seen.size() == run.size();
            })) {
            runs.push_back(run);
        }
    }
    for (const hexarray::collection& run : runs) {
        const std::string where =
            "in the run [" + std::to_string(run.begin().index()) + ", " + std::to_string(run.end().index()) + ") on";
        for (const std::string& probe : all) {
            for (const std::string_view tail : tails) {
                const std::string buffer = probe + std::string(tail);
                expect(same_found(run.find(std::string_view(buffer).substr(0, probe.size())), linear_find(run, probe)),
                       "find with " + shown(tail) + " after the name disagrees with a look at every entry " + where,
                       probe);
            }
            std::vector<std::string_view> expected;
            for (const hexarray_entry entry : run) {
                if (below(name_of(entry), probe)) {
                    expected.push_back(name_of(entry));
                }
            }
            expect(names_of(run.list(probe)) == expected, "list disagrees with a look at every entry " + where, probe);
        }
    }
}

void fields(const hexarray::collection& site) {
    struct fields_case {
        std::string_view name;
        std::vector<unsigned char> data;  // what bytes() gives: none for the compressed entry
        std::size_t gzip_size;
        std::string_view mime;
        std::string_view sha256;
    };
    const std::vector<fields_case> cases{
        {"a.b", {0xff, 0x00, 0x80, 0x7f, 0xc3, 0xa9}, 0, "application/octet-stream", BINARY_SHA},
        {"a_b", {}, 0, "application/octet-stream", EMPTY_SHA},
        {"dir", {0x80}, 0, "application/octet-stream", ONE_SHA},
        {"\xc3\xa9t\xc3\xa9.txt", {0xc3, 0xa9, 't', 0xc3, 0xa9, '\n'}, 0, "text/plain", ETE_SHA},
        {"index.html", {}, 75, "text/html", HTML_SHA},
    };
    for (const fields_case& c : cases) {
        const std::optional<hexarray_entry> entry = site.find(c.name);
        if (!entry) {
            expect(false, "fixture has no entry", c.name);
            continue;
        }
        const auto data = hexarray::bytes(*entry);
        const auto gzip = hexarray::gzip_bytes(*entry);
        expect(data.size() == c.data.size() && data.empty() == c.data.empty() &&
                   std::equal(data.begin(), data.end(), c.data.begin(), c.data.end()),
               "bytes gives other bytes for", c.name);
        expect(gzip.size() == c.gzip_size && gzip.empty() == (c.gzip_size == 0) &&
                   (c.gzip_size == 0 || gzip.data() == html_gz.data()),
               "gzip_bytes gives other bytes for", c.name);
        // index.html is the one file the collection holds only gzip'd.
        expect(hexarray::compressed(*entry) == (c.name == "index.html"), "compressed is wrong for", c.name);
        expect(hexarray::mime(*entry) == c.mime, "mime gives another type for", c.name);
        expect(hexarray::sha256(*entry) == c.sha256 && hexarray::sha256(*entry).data() == &*std::begin(entry->sha256),
               "sha256 is not the entry's 64 digits", c.name);
        expect(hexarray::name(*entry) == c.name && hexarray::name(*entry).data() == entry->name,
               "name is not the entry's", c.name);
    }
    // What no lookup filled, or a table of another origin leaves out, reads as nothing.
    const hexarray_entry bare{"bare", 4, nullptr, 0, nullptr, 0, nullptr, {}};
    expect(hexarray::bytes(bare).empty() && hexarray::gzip_bytes(bare).empty() && hexarray::mime(bare).empty() &&
               hexarray::sha256(bare).empty() && !hexarray::compressed(bare),
           "an entry without its fields does not read as empty", "bare");
}

std::optional<hexarray_entry> entry_named(std::string_view name) {
    for (const record& r : records) {
        if (name_of(r.entry) == name) {
            hexarray_entry entry{};
            fill(r, &entry);
            return entry;
        }
    }
    return std::nullopt;
}

void reads() {
    const hexarray::collection hand(hand_collection);
    const hexarray::collection none;
    const std::vector<unsigned char> html(html_data.begin(), std::prev(html_data.end()));
    const std::vector<unsigned char> binary{0xff, 0x00, 0x80, 0x7f, 0xc3, 0xa9};
    std::array<unsigned char, html_gz.size()> broken_gz = html_gz;
    broken_gz.at(20) ^= 0x40U;
    hexarray_entry broken = *entry_named("index.html");
    broken.gzip_data = broken_gz.data();

    struct read_case {
        std::string_view what;
        const hexarray::collection* site;
        hexarray_entry entry;
        std::size_t buffer_size;
        int answer;  // what the collection "answering" answers
        hexarray::read_status status;
        std::vector<unsigned char> data;  // the buffer's first bytes after the read
    };
    using status = hexarray::read_status;
    constexpr int ok = HEXARRAY_READ_OK;
    const hexarray::collection answering(answering_collection);
    const std::vector<read_case> cases{
        {"a stored entry", &hand, *entry_named("a.b"), 6, ok, status::ok, binary},
        {"a stored entry into a larger buffer", &hand, *entry_named("a.b"), 9, ok, status::ok, binary},
        {"a stored entry into too small a buffer", &hand, *entry_named("a.b"), 5, ok, status::short_buffer, {}},
        {"a 1-byte file", &hand, *entry_named("dir"), 1, ok, status::ok, {0x80}},
        {"a 1-byte file into no buffer", &hand, *entry_named("dir"), 0, ok, status::short_buffer, {}},
        {"an empty file", &hand, *entry_named("a_b"), 0, ok, status::ok, {}},
        {"the compressed entry", &hand, *entry_named("index.html"), 95, ok, status::ok, html},
        {"the compressed entry into too small a buffer",
         &hand,
         *entry_named("index.html"),
         94,
         ok,
         status::short_buffer,
         {}},
        {"gzip'd bytes that do not inflate", &hand, broken, 95, ok, status::corrupt, {}},
        {"a view of no collection", &none, *entry_named("a.b"), 6, ok, status::corrupt, {}},
        {"a decompressor not allocated",
         &answering,
         *entry_named("index.html"),
         95,
         HEXARRAY_READ_NO_MEMORY,
         status::no_memory,
         {}},
        {"a short buffer by NAME_read's own count",
         &answering,
         *entry_named("a.b"),
         6,
         HEXARRAY_READ_SHORT_BUFFER,
         status::short_buffer,
         {}},
        {"a buffer too small, whatever NAME_read answers",
         &answering,
         *entry_named("a.b"),
         5,
         ok,
         status::short_buffer,
         {}},
        {"an answer of no name", &answering, *entry_named("a.b"), 6, 7, status::corrupt, {}},
    };
    for (const read_case& c : cases) {
        next_answer = c.answer;
        // The buffer's bytes past the file, and all of it where the read fails, stay as they were.
        constexpr unsigned char untouched = 0x5a;
        std::vector<unsigned char> buffer(c.buffer_size + 4, untouched);
        const status got = c.site->read(c.entry, c.buffer_size == 0 ? nullptr : buffer.data(), c.buffer_size);
        expect(got == c.status, "read answers another status for", c.what);
        std::vector<unsigned char> expected = c.data;
        expected.resize(buffer.size(), untouched);
        expect(got != c.status || c.status != status::ok || buffer == expected, "read writes other bytes for", c.what);
        expect(got == status::ok || std::all_of(buffer.begin(), buffer.end(),
                                                [](unsigned char byte) noexcept { return byte == untouched; }),
               "a failed read writes into the buffer for", c.what);
#if HEXARRAY_HAS_SPAN
        std::vector<unsigned char> spanned(c.buffer_size, untouched);
        expect(c.site->read(c.entry, std::span<unsigned char>(spanned)) == c.status,
               "read into a span answers otherwise for", c.what);
#endif
        // The owning buffer is the file's bytes, or nothing where the read fails.
        const std::optional<std::vector<unsigned char>> owned = c.site->read(c.entry);
        const bool fits = c.entry.size <= c.buffer_size;
        if (fits && c.status == status::ok) {
            expect(owned.has_value() && *owned == c.data, "read into its own buffer gives other bytes for", c.what);
        } else if (fits) {
            expect(!owned.has_value(), "read into its own buffer gives bytes where it fails for", c.what);
        }
    }
    next_answer = HEXARRAY_READ_OK;
}

void empty_collections() {
    const hexarray::collection none(none_collection);
    const std::vector<hexarray::collection> empties{hexarray::collection(), none,
                                                    hexarray::collection(hand_collection).list("zzz")};
    for (const hexarray::collection& empty : empties) {
        int visits = 0;
        for (const hexarray_entry entry : empty) {
            static_cast<void>(entry);
            ++visits;
        }
        expect(visits == 0 && empty.empty() && empty.size() == 0 &&
                   empty.begin() == empty.end(),  // NOLINT(readability-container-size-empty)
               "an empty collection holds entries", "");
        for (const std::string_view name : {"", "a", "a/b", "/"}) {
            expect(!empty.find(name), "find in an empty collection gives an entry for", name);
            expect(empty.list(name).empty(), "list in an empty collection gives entries for", name);
        }
    }
}

#if TEST_RANGES
void ranges(const hexarray::collection& site) {
    static_assert(std::ranges::random_access_range<hexarray::collection>);
    static_assert(std::ranges::sized_range<hexarray::collection>);
    static_assert(std::ranges::common_range<hexarray::collection>);
    static_assert(std::ranges::view<hexarray::collection>);
    static_assert(std::ranges::borrowed_range<hexarray::collection>);
    static_assert(std::is_same_v<std::ranges::range_value_t<hexarray::collection>, hexarray_entry>);
    static_assert(std::is_same_v<std::ranges::range_reference_t<hexarray::collection>, hexarray_entry>);
    static_assert(std::is_same_v<hexarray::byte_span, std::span<const unsigned char>>);

    // A borrowed range: the iterator found in a temporary run is still the table's index.
    const auto logo = std::ranges::find_if(
        site.list("css"), [](const hexarray_entry& entry) noexcept { return hexarray::mime(entry) == "image/png"; });
    static_assert(std::is_same_v<decltype(logo), const hexarray::collection::iterator>);
    expect(logo.index() == 9 && name_of(*logo) == "css/img/logo.png", "std::ranges::find_if misses", "image/png");
    expect(std::ranges::size(site) == records.size() && std::ranges::distance(site.list("a")) == 2,
           "std::ranges::size or distance is not the table's", "");

    // libstdc++'s views need the whole of C++20's concepts, which clang 14 lacks.
#if __cpp_concepts >= 202002L
    std::vector<std::string_view> compressed;
    for (const hexarray_entry entry : site | std::views::filter(hexarray::compressed)) {
        compressed.push_back(name_of(entry));
    }
    expect(compressed == std::vector<std::string_view>{"index.html"}, "std::views::filter gives other entries",
           "compressed");

    std::vector<std::string_view> names;
    for (const std::string_view name : site.list("a") | std::views::reverse | std::views::transform(hexarray::name)) {
        names.push_back(name);
    }
    expect(names == std::vector<std::string_view>{"a/b/c", "a/b"}, "std::views::reverse and transform give other names",
           "a");
#endif
}
#endif

#ifdef TEST_REAL_COLLECTION
// The collection "real" that hexarray-embed made of the files under a
// folder, stored as TEST_REAL_COLLECTION says (gzip: gzip'd twins; gzip-only:
// gzip'd alone where smaller), whose expected bytes are the files themselves.
#include "real.h"

namespace {

std::optional<std::vector<unsigned char>> file_bytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> out;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        out.push_back(static_cast<unsigned char>(c));
    }
    static_cast<void>(std::fclose(file));
    return std::optional<std::vector<unsigned char>>(std::move(out));
}

// dir: the folder the collection was made of; names: its files' names, as
// collection_view_test.cmake wrote them; compressible: those that gzip
// makes far smaller, which gzip-only must store gzip'd alone, and the rest
// too small to gain.
void real(const std::string& dir, const std::vector<std::string_view>& names, bool gzip_only) {
    const hexarray::collection site(real_collection);
    const std::vector<std::string_view> compressible{"css/site.css", "index.html"};
    std::vector<std::string_view> expected = names;
    std::sort(expected.begin(), expected.end(), before);
    expect(names_of(site) == expected, "the generated collection holds other names than the folder's", dir);
    for (const std::string_view name : names) {
        const std::optional<hexarray_entry> entry = site.find(name);
        const std::optional<std::vector<unsigned char>> want = file_bytes(dir + "/" + std::string(name));
        if (!entry || !want) {
            expect(false, "the generated collection or the folder has no file", name);
            continue;
        }
        const bool big = std::find(compressible.begin(), compressible.end(), name) != compressible.end();
        expect(hexarray::compressed(*entry) == (gzip_only && big), "the generated entry is stored otherwise:", name);
        expect(!hexarray::gzip_bytes(*entry).empty() == big, "the generated entry's gzip'd twin is otherwise:", name);
        const auto data = hexarray::bytes(*entry);
        expect(hexarray::compressed(*entry) || std::equal(data.begin(), data.end(), want->begin(), want->end()),
               "bytes of the generated entry are not the file's", name);
        expect(entry->size == want->size() && site.read(*entry) == want, "read of the generated entry is not the file",
               name);
        std::vector<unsigned char> exact(want->size());
        expect(site.read(*entry, exact.data(), exact.size()) == hexarray::read_status::ok && exact == *want,
               "read into a buffer of the file's size is not the file", name);
        if (!want->empty()) {
            std::vector<unsigned char> shorter(want->size() - 1, 0x5a);
            expect(site.read(*entry, shorter.data(), shorter.size()) == hexarray::read_status::short_buffer,
                   "read into a buffer one byte short is not refused for", name);
        }
        expect(hexarray::sha256(*entry).size() == 64, "the generated entry's SHA-256 is not 64 digits", name);
    }
    expect(names_of(site.list("dir")) == std::vector<std::string_view>{"dir/x"} && site.list("di").empty() &&
               site.list("").size() == names.size(),
           "list of the generated collection gives other names", "dir");
    // gzip'd bytes that do not inflate are corrupt, as NAME_read of a compressed collection finds.
    const std::optional<hexarray_entry> html = site.find("index.html");
    if (gzip_only && html) {
        hexarray_entry broken = *html;
        const auto gzip = hexarray::gzip_bytes(broken);
        std::vector<unsigned char> flipped(gzip.begin(), gzip.end());
        flipped.at(flipped.size() / 2) ^= 0x40U;
        broken.gzip_data = flipped.data();
        expect(!site.read(broken), "read of gzip'd bytes that do not inflate gives bytes", "index.html");
    }
}

}  // namespace
#endif

// The free functions are constant expressions over a constant entry.
constexpr hexarray_entry constant_entry{"a.b",   3, binary_data.data(),         6,
                                        nullptr, 0, "application/octet-stream", BINARY_SHA};
static_assert(hexarray::name(constant_entry) == "a.b" && hexarray::bytes(constant_entry).size() == 6 &&
              !hexarray::bytes(constant_entry).empty() && hexarray::gzip_bytes(constant_entry).empty() &&
              !hexarray::compressed(constant_entry) && hexarray::sha256(constant_entry).size() == 64 &&
              hexarray::mime(constant_entry) == "application/octet-stream");
static_assert(hexarray::compressed(records.at(15).entry) && hexarray::bytes(records.at(15).entry).empty() &&
              hexarray::gzip_bytes(records.at(15).entry).size() == 75);
// Where the library has no std::span (C++17), the bytes are the header's own span, which this program then
// checks. gcc 10's C++20 says 201709L yet has std::span, so the library's macro decides, not __cplusplus.
#if !defined(__cpp_lib_span)
static_assert(HEXARRAY_HAS_SPAN == 0);
#endif
static_assert(constant_hand.begin().index() == 0 && hexarray::collection().empty());

}  // namespace

// With TEST_REAL_COLLECTION: the folder the collection was made of, then its files' names.
int main(int argc, char** argv) {
#ifdef TEST_REAL_COLLECTION
    const std::vector<std::string_view> args(argv, std::next(argv, argc));
    if (args.size() < 2) {
        static_cast<void>(std::fprintf(stderr, "usage: collection_view_test FOLDER NAME...\n"));
        return 2;
    }
    real(std::string(args.at(1)), std::vector<std::string_view>(std::next(args.begin(), 2), args.end()),
         std::string_view(TEST_REAL_COLLECTION) == "gzip-only");
#else
    static_cast<void>(argc);
    static_cast<void>(argv);
#endif
    const hexarray::collection site(hand_collection);
    expect(constant_hand.size() == records.size(), "a constant view of the collection is not whole", "");
    fixture_is_in_order();
    iterates(site);
    finds(site);
    lists(site);
    agrees_with_every_entry(site);
    fields(site);
    reads();
    empty_collections();
#if TEST_RANGES
    ranges(site);
#endif
    if (failures != 0) {
        static_cast<void>(std::fprintf(stderr, "%d checks failed\n", failures));
        return 1;
    }
    return 0;
}
