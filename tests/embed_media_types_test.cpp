// The media type each entry of a collection gets, as `hexarray-embed
// collection plan` writes it in files.list, against a table written here
// from the IANA media types registry and what browsers enforce: a module
// script, a stylesheet, WebAssembly's streaming compile, a JSON module, a
// <track>'s captions and an SVG image are each refused by a browser when
// the server sends another type, and fonts, images and source maps have
// registered types that caches and content security rules go by.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "embed_test_support.hpp"

namespace {

using hexarray::testing::in_scratch_folder;
using hexarray::testing::ran;
using hexarray::testing::read_file;
using hexarray::testing::run_program;
using hexarray::testing::write_file;

struct typed_name {
    std::string_view name, type;
};

// By the name's last extension, in any case; a name with none, or whose
// only dot is a folder's, is application/octet-stream.
const std::vector<typed_name> browsers_types{
    // Scripts: a module script of another type does not run (WHATWG HTML),
    // and text/javascript is the one registered type (RFC 9239).
    {"app.js", "text/javascript"},
    {"app.mjs", "text/javascript"},
    {"app.cjs", "text/javascript"},
    {"Vendor/LIB.JS", "text/javascript"},
    {"Module.MJS", "text/javascript"},
    {"site.css", "text/css"},
    {"SITE.CSS", "text/css"},
    {"app.wasm", "application/wasm"},
    {"data.json", "application/json"},
    // A source map is JSON, and served as it.
    {"app.js.map", "application/json"},
    {"site.css.map", "application/json"},
    {"app.webmanifest", "application/manifest+json"},
    {"captions.vtt", "text/vtt"},
    // Fonts (RFC 8081).
    {"fonts/a.woff2", "font/woff2"},
    {"fonts/a.woff", "font/woff"},
    {"fonts/a.ttf", "font/ttf"},
    {"fonts/a.otf", "font/otf"},
    {"fonts/A.WOFF2", "font/woff2"},
    // Images.
    {"img/a.png", "image/png"},
    {"img/a.jpg", "image/jpeg"},
    {"img/a.jpeg", "image/jpeg"},
    {"img/B.JPG", "image/jpeg"},
    {"img/a.gif", "image/gif"},
    {"img/a.webp", "image/webp"},
    {"img/a.svg", "image/svg+xml"},
    {"img/a.avif", "image/avif"},
    {"favicon.ico", "image/vnd.microsoft.icon"},
    // Documents and text.
    {"index.html", "text/html"},
    {"old.htm", "text/html"},
    {"INDEX.HTML", "text/html"},
    {"page.xhtml", "application/xhtml+xml"},
    {"notes.txt", "text/plain"},
    {"feed.xml", "application/xml"},
    {"paper.pdf", "application/pdf"},
    // Media.
    {"media/a.mp4", "video/mp4"},
    {"media/a.webm", "video/webm"},
    {"media/a.mp3", "audio/mpeg"},
    {"media/a.ogg", "audio/ogg"},
    // Archives: a .gz file is gzip itself, by its last extension.
    {"bundle.tar.gz", "application/gzip"},
    {"bundle.zip", "application/zip"},
    // None known: the bytes as they are.
    {"README", "application/octet-stream"},
    {"file.unknownext", "application/octet-stream"},
    {"trailing.", "application/octet-stream"},
    {"dir.css/plain", "application/octet-stream"},
    {"app.js.bak", "application/octet-stream"},
};

class MediaTypes : public in_scratch_folder {
protected:
    // Each plan line's type, by its entry's name: "name<tab>path<tab>symbol<tab>type<tab>compress".
    std::map<std::string, std::string> planned_types() {
        // The test's folder is the working directory.
        const ran r = run_program(
            {HEXARRAY_EMBED_BINARY, "collection", "plan", "--name", "web", "--directory", "site", "--out", "out"},
            scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, std::string> types;
        const std::string list = read_file(root / "out/files.list");
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::string_view line = rest.substr(0, rest.find('\n'));
            rest.remove_prefix(std::min(line.size() + 1, rest.size()));
            std::vector<std::string_view> fields;
            for (std::string_view part = line;;) {
                const std::size_t tab = part.find('\t');
                fields.push_back(part.substr(0, tab));
                if (tab == std::string_view::npos) break;
                part.remove_prefix(tab + 1);
            }
            EXPECT_EQ(fields.size(), 5U) << "a plan line not of five fields: " << line;
            if (fields.size() == 5) types[std::string(fields[0])] = std::string(fields[3]);
        }
        return types;
    }
};

TEST_F(MediaTypes, EachEntryHasTheTypeBrowsersTakeForItsExtension) {
    for (const typed_name& c : browsers_types) write_file(root / "site" / std::string(c.name), "x\n");
    const std::map<std::string, std::string> types = planned_types();
    EXPECT_EQ(types.size(), browsers_types.size());
    for (const typed_name& c : browsers_types) {
        const auto found = types.find(std::string(c.name));
        if (found == types.end()) {
            ADD_FAILURE() << "no entry " << c.name << " in the plan";
            continue;
        }
        EXPECT_EQ(found->second, c.type) << "the media type of " << c.name;
    }
}

}  // namespace
