#include "media_types.hpp"

namespace hexarray::embed {
namespace {

constexpr std::string_view octet_stream = "application/octet-stream";

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_alnum(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A run of [A-Za-z0-9.+_-] from `at`, at least one long: its end, or npos.
std::size_t token_end(std::string_view s, std::size_t at) {
    const std::size_t end = std::min(
        s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.+_-", at), s.size());
    return end > at ? end : std::string_view::npos;
}

// type/subtype, then "; name=value" or ";name=value" pairs, each part of
// the characters that a C string, a command line and an HTTP header all
// take as they are; type and subtype start with a letter or digit.
bool is_media_type(std::string_view s) {
    if (s.empty() || !is_alnum(s[0])) return false;
    std::size_t at = token_end(s, 0);
    if (at == std::string_view::npos || at >= s.size() || s[at] != '/') return false;
    if (at + 1 >= s.size() || !is_alnum(s[at + 1])) return false;
    at = token_end(s, at + 1);
    while (at != std::string_view::npos && at < s.size()) {
        if (s[at] != ';') return false;
        ++at;
        if (at < s.size() && s[at] == ' ') ++at;
        at = token_end(s, at);
        if (at == std::string_view::npos || at >= s.size() || s[at] != '=') return false;
        at = token_end(s, at + 1);
    }
    return at != std::string_view::npos;
}

}  // namespace

media_types::media_types(std::string_view table) {
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::string_view line = table.substr(0, end);
        table.remove_prefix(std::min(end + 1, table.size()));
        if (line.starts_with('#')) continue;
        // Fields split at runs of blanks, as awk's split(line, f, " ").
        std::string_view fields[3];
        int count = 0;
        for (std::size_t at = 0; at < line.size() && count < 3;) {
            at = line.find_first_not_of(" \t", at);
            if (at == std::string_view::npos) break;
            const std::size_t stop = std::min(line.find_first_of(" \t", at), line.size());
            fields[count++] = line.substr(at, stop - at);
            at = stop;
        }
        if (count == 2) types_[std::string(fields[0])] = fields[1];
    }
}

std::string media_types::check_override(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view ext = text.substr(0, equals);
    const bool ext_ok =
        !ext.empty() && ext.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+-") ==
                            std::string_view::npos;
    // Appended in place: g++ 12 warns of an overlap that is not there in
    // the temporaries of a chain of +.
    std::string bad = "'";
    if (equals == std::string_view::npos || !ext_ok)
        return bad.append(text).append("' is no EXT=TYPE, with EXT the letters, digits, _, + and - after the last dot");
    const std::string_view type = text.substr(equals + 1);
    if (!type.empty() && !is_media_type(type))
        return bad.append(type).append("' of .").append(ext).append(
            " is no media type such as text/html or text/plain; charset=utf-8");
    return "";
}

void media_types::add_override(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view type = text.substr(equals + 1);
    types_[lowered(text.substr(0, equals))] = type.empty() ? octet_stream : type;
}

std::string_view media_types::type_of(std::string_view name) const {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return octet_stream;
    const std::string_view ext = name.substr(dot + 1);
    if (ext.find('/') != std::string_view::npos) return octet_stream;
    const auto found = types_.find(lowered(ext));
    return found == types_.end() ? octet_stream : std::string_view(found->second);
}

}  // namespace hexarray::embed
