// The collection step's names on fuzzed bytes: an entry's name, when it is
// given one, is a relative path with no empty, . or .. part; a glob of
// plain bytes matches as a comparison does; the refused characters are
// found exactly where they stand; a keyword is an identifier.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "embed/names.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool has_part(const std::string& name, const std::string& part) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, part) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hexarray::embed;
    FuzzedDataProvider fdp(data, size);
    const std::string prefix = fdp.ConsumeRandomLengthString(64);
    const std::string relative = fdp.ConsumeRandomLengthString(256);
    const std::string pattern = fdp.ConsumeRandomLengthString(32);

    // A file's path below its base, as the listing gives it, has no empty,
    // . or .. part; PREFIX's leading / is refused before a name is made.
    const bool a_files_path = !relative.empty() && !has_part(relative, "") && !has_part(relative, ".") &&
                              !has_part(relative, "..") && !prefix.starts_with('/');
    std::string name;
    if (entry_name(prefix, relative, name) && a_files_path) {
        check(!name.empty() && name.front() != '/' && name.back() != '/');
        check(name.find("//") == std::string::npos);
        check(!has_part(name, ".") && !has_part(name, ".."));
    }

    // Whatever the glob, the match ends; one without * ? [ matches a name
    // that is itself, or (without /) one that ends in /itself.
    const glob g(pattern);
    (void)g.matches(relative);
    if (pattern.find_first_of("*?[") == std::string::npos) {
        check(g.matches(pattern));
        const bool expected =
            relative == pattern || (pattern.find('/') == std::string::npos && relative.size() > pattern.size() &&
                                    relative.ends_with("/" + pattern));
        check(g.matches(relative) == expected);
    }

    const std::string refused = refused_in(relative);
    const bool any = relative.find_first_of(std::string("[]\\;|:?\0", 8)) != std::string::npos ||
                     relative.find("$(") != std::string::npos ||
                     relative.find_first_of(std::string(
                         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f")) != std::string::npos;
    check(refused.empty() != any);

    if (is_keyword(relative)) check(is_c_identifier(relative));
    return 0;
}
