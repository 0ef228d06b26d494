// The media type of a collection's entry, by its name's last extension
// compared without case: the types of hexarray-media-types beside this, then the
// --media-type EXT=TYPE given over them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace hexarray::embed {

class media_types {
public:
    // The lines "ext type" of a types file; those that start with # and
    // those without exactly two fields say nothing.
    explicit media_types(std::string_view table);

    // Where EXT=TYPE is malformed, the message's part after "--media-type ";
    // empty where it is fine.
    [[nodiscard]] static std::string check_override(std::string_view override_text);
    // EXT=TYPE (checked), over what the table says; EXT= alone gives
    // application/octet-stream.
    void add_override(std::string_view override_text);

    // The type of an entry name: by what follows its last dot, where that
    // holds no / and no other dot; application/octet-stream otherwise.
    [[nodiscard]] std::string_view type_of(std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> types_;
};

}  // namespace hexarray::embed
