// The templates in embed/ and the media types beside this file, built
// into the program by the hexarray tool itself, so that the program needs
// no folder of data to run from.
#pragma once

#include <string_view>

namespace hexarray::embed::templates {

[[nodiscard]] std::string_view collection_header() noexcept;  // hexarray_collection.h.in
[[nodiscard]] std::string_view entry_type_header() noexcept;  // hexarray_collection.h
[[nodiscard]] std::string_view cpp_view() noexcept;           // hexarray/collection.hpp
[[nodiscard]] std::string_view collection_table() noexcept;   // hexarray_collection.c.in
[[nodiscard]] std::string_view collection_unit() noexcept;    // hexarray_collection_unit.c.in
[[nodiscard]] std::string_view data_header() noexcept;        // hexarray_embed_data.h.in
[[nodiscard]] std::string_view data_source() noexcept;        // hexarray_embed_data.c.in
[[nodiscard]] std::string_view media_types_table() noexcept;  // hexarray-media-types

// What @HEXARRAY_VISIBILITY@ stands for in the templates: the compilers that
// take ELF or Mach-O visibility, as every header and table declares their
// symbols, said once here so that no template can say it otherwise.
inline constexpr std::string_view visibility_guard =
    "defined(__GNUC__) && (defined(__ELF__) || defined(__APPLE__)) && !defined(__PCC__)";

}  // namespace hexarray::embed::templates
