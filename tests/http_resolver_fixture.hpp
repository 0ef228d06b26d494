// A collection written by hand for the HTTP resolver's test and fuzz
// target, behind the same hexarray_collection a generated one gives: names
// that are the start of one another ("a", "a-b", "a.b", "a/b", "a_b", and
// "a" both a file and a folder), bytes above 0x7f in a name and in a file,
// index.html beside index.html.gz, a folder with an index.html (docs) and
// one without (img), a 0-byte file, and big.js stored compressed (data
// NULL). The gzip'd bytes are gzip -9n's and the SHA-256 sha256sum's, of
// the bytes written here.
#ifndef HEXARRAY_HTTP_RESOLVER_FIXTURE_HPP
#define HEXARRAY_HTTP_RESOLVER_FIXTURE_HPP

#include <cstddef>
#include <cstring>
#include <string_view>

#include "embed/hexarray_http.h"

namespace http_fixture {

struct file {
    const char* name;
    const char* mime;
    const char* type;  // the Content-Type the resolver is to give it: UTF-8 for text/*, JSON, XML, +json, +xml
    const char* bytes;
    std::size_t size;
    const char* gzip;  // its gzip'd bytes where the collection holds them
    std::size_t gzip_size;
    bool compressed;  // stored as its gzip'd bytes alone
    const char* sha256;
};

// In the lookup's order: bytes compared as memcmp does, the shorter first.
inline constexpr file files[] = {
    {"a", "text/plain", "text/plain; charset=utf-8", "a\n", 2, "", 0, false,
     "87428fc522803d31065e7bce3cf03fe475096631e5e07bbd7a0fde60c4cf25c7"},
    {"a-b", "application/octet-stream", "application/octet-stream", "\x00\x01\x7f\x80\xff", 5, "", 0, false,
     "0150a92bb1212cd00516b65fde0704614760000963874fcbb11eaa734ee87809"},
    {"a.b", "application/json", "application/json; charset=utf-8", "{}\n", 3, "", 0, false,
     "ca3d163bab055381827226140568f3bef7eaac187cebd76878e0b63e9e442356"},
    {"a/b", "text/plain", "text/plain; charset=utf-8", "b\n", 2, "", 0, false,
     "0263829989b6fd954f72baaf2fc64bc2e2f01d692d4de72986ea808f6e99813f"},
    {"a_b", "application/ld+json", "application/ld+json; charset=utf-8", "{\"@context\": {}}\n", 17, "", 0, false,
     "f0ad04799706812a211fd3bb61326a8c9125025ce735ecee18050ad71f7da759"},
    {"big.js", "text/javascript", "text/javascript; charset=utf-8",
     "console.log('hexarray');\nconsole.log('hexarray');\nconsole.log('hexarray');\nconsole.log('hexarray');\nconsole."
     "log('hexarray');\nconsole.log('hexarray');\nconsole.log('hexarray');\nconsole.log('hexarray');\n",
     200,
     "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03K\xce\xcf+\xce\xcfI\xd5\xcb\xc9O\xd7P\xcfH\xadH,*"
     "J\xacT\xd7\xb4\xe6J\x1eZ\x12\x00tZ\xd6p\xc8\x00\x00\x00",
     48, true, "ffaf74724aab19d98d4d7832650fe7ff7cc02fdd0d12bf06fc7b798b195af75c"},
    {"css/print.css", "text/css", "text/css; charset=utf-8", "body { color: black; }\n", 23, "", 0, false,
     "494f4abfd7ce18ad9e8dd56cf78eb438cb5806119c8d52e2da7bc00d8b456562"},
    {"css/style.css", "text/css", "text/css; charset=utf-8",
     "h1 { color: #336699; }\nh2 { color: #336699; }\nh3 { color: #336699; }\nh4 { color: #336699; }\n", 92,
     "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb"
     "0T\xa8VH\xce\xcf\xc9/\xb2RP6663\xb3\xb4\xb4V\xa8\xe5\xca"
     "0\xc2.l\x8c]\xd8\x04\xab"
     "0\x00\xa4\xfb\xf5"
     "6\\\x00\x00\x00",
     53, false, "e4da636cb74f4bd917739782f0644426141caf263e7f4045e2ead62c5f31afe4"},
    {"docs/index.html", "text/html", "text/html; charset=utf-8",
     "<!doctype html>\n<title>docs</title>\n<a href=\"%C3%BCber%20uns.html\">\xc3\xbc"
     "ber uns</a>\n",
     81, "", 0, false, "c284cf9be8b86d4caa65f65912128f4f0ee4d4183388e63d19f25bbf64c172e9"},
    {"docs/\xc3\xbc"
     "ber uns.html",
     "text/html", "text/html; charset=utf-8",
     "<p>\xc3\xbc"
     "ber uns</p>\n",
     17, "", 0, false, "af0a0fb604dfc380078d3304af640b1d35f8cc80b7400cb6c251b132fa70592e"},
    {"empty.txt", "text/plain", "text/plain; charset=utf-8", "", 0, "", 0, false,
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"img/led.png", "image/png", "image/png", "\x89PNG\x0d\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01", 20, "", 0,
     false, "d51696591e6a664adeecee08d772d017975c6d8d466d015246afd911ca06d7e8"},
    {"img/logo.svg", "image/svg+xml", "image/svg+xml; charset=utf-8", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n",
     42, "", 0, false, "fb91f9a03c202c5f160eef644da6f2f704b19ac5c5f8b4c124e1b0b485ad57a0"},
    {"index.html", "text/html", "text/html; charset=utf-8",
     "<!doctype html>\n<title>hexarray</title>\n<link rel=stylesheet href=css/style.css>\n<p>hexarray hexarray "
     "hexarray hexarray hexarray hexarray hexarray hexarray </p>\n",
     161,
     "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3QL\xc9O.\xa9,HU\xc8(\xc9\xcd\xb1\xe3\xb2)\xc9,\xc9I\xb5\xcbH\xadH,*"
     "J\xac\xb4\xd1\x87\xf0\xb9lr2\xf3\xb2\x15\x8aRsl\x8bK*sR\x8b"
     "3RSK\x14"
     "2\x8aR\xd3l\x93\x8b\x8b\xf5\xc1"
     "bz@\x16Pa\x01\\\xb3\x02\x85\x0c\x1b\xfd\x02;.\x00j\xf5\x84\xda\xa1\x00\x00\x00",
     103, false, "32912873611a1e3a7c2783adbfde8b81779e0b80080a5c0ef348f058a6bfdfdd"},
    {"index.html.gz", "application/gzip", "application/gzip",
     "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3QL\xc9O.\xa9,HU\xc8(\xc9\xcd\xb1\xe3\xb2)\xc9,\xc9I\xb5\xcbH\xadH,*"
     "J\xac\xb4\xd1\x87\xf0\xb9lr2\xf3\xb2\x15\x8aRsl\x8bK*sR\x8b"
     "3RSK\x14"
     "2\x8aR\xd3l\x93\x8b\x8b\xf5\xc1"
     "bz@\x16Pa\x01\\\xb3\x02\x85\x0c\x1b\xfd\x02;.\x00j\xf5\x84\xda\xa1\x00\x00\x00",
     103, "", 0, false, "bf901648faaead28748013384fc47e468e951d855b73a8a0d0f2c9dfe7fb19a9"},
    {"robots.txt", "text/plain", "text/plain; charset=utf-8", "User-agent: *\nDisallow:\n", 24, "", 0, false,
     "e5c4b84484ee4216e9373be99380320c25dd94805f99f0a805846f087636553f"},
    {"\xff.bin", "application/octet-stream", "application/octet-stream", "\xfe\xff", 2, "", 0, false,
     "f197692810d457e297fce9c5653b02581ff99a50852370f29d7e5fe47d9d37e6"},
};
inline constexpr std::size_t count = sizeof files / sizeof files[0];

inline const unsigned char* as_bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

inline hexarray_entry entry_of(const file& f) {
    hexarray_entry e{};
    e.name = f.name;
    e.name_size = std::strlen(f.name);
    e.data = f.compressed ? nullptr : as_bytes(f.bytes);
    e.size = f.size;
    e.gzip_data = f.gzip_size != 0 ? as_bytes(f.gzip) : nullptr;
    e.gzip_size = f.gzip_size;
    e.mime = f.mime;
    std::memcpy(e.sha256, f.sha256, 65);
    return e;
}

inline const file* file_named(std::string_view name) {
    for (const file& f : files)
        if (name == f.name) return &f;
    return nullptr;
}

inline int entry(std::size_t index, hexarray_entry* e) {
    if (index >= count) return 0;
    *e = entry_of(files[index]);
    return 1;
}

inline int find(const char* path, std::size_t path_size, hexarray_entry* e) {
    const file* f = file_named(std::string_view(path, path_size));
    if (f == nullptr) return 0;
    *e = entry_of(*f);
    return 1;
}

// The run of names that start with dir and a /, as a generated _list gives it.
inline std::size_t list(const char* dir, std::size_t dir_size, std::size_t* below) {
    std::string_view folder(dir, dir_size);
    if (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    std::size_t first = count, n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = files[i].name;
        if (folder.empty() ||
            (name.size() > folder.size() && name.substr(0, folder.size()) == folder && name[folder.size()] == '/')) {
            if (n++ == 0) first = i;
        }
    }
    if (below != nullptr) *below = n;
    return first;
}

inline int read(const hexarray_entry* e, void* buffer, std::size_t buffer_size) {
    const file* f = file_named(std::string_view(e->name, e->name_size));
    if (f == nullptr) return HEXARRAY_READ_CORRUPT;
    if (buffer_size < f->size) return HEXARRAY_READ_SHORT_BUFFER;
    if (f->size != 0) std::memcpy(buffer, f->bytes, f->size);
    return HEXARRAY_READ_OK;
}

inline const hexarray_collection collection = {count, entry, find, list, read};

}  // namespace http_fixture

#endif
