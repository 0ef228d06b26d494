/*
 * Compiles eight texts into the program as constant byte arrays, each filled by including a list
 * of bytes, and gives each out as a string view. The accessors at the end go through text(), which
 * reads the length from the array's type, so nothing is copied or measured at run time. The views
 * stay valid for the whole run.
 */
#include "templates.hpp"

namespace hexarray::embed::templates {
namespace {

// Each file's bytes as the hexarray tool writes them, from the build tree.
constexpr unsigned char collection_h_in[] = {
#include "hexarray_collection.h.in.inc"
};
constexpr unsigned char collection_h[] = {
#include "hexarray_collection.h.inc"
};
constexpr unsigned char collection_hpp[] = {
#include "collection.hpp.inc"
};
constexpr unsigned char collection_c_in[] = {
#include "hexarray_collection.c.in.inc"
};
constexpr unsigned char collection_unit_c_in[] = {
#include "hexarray_collection_unit.c.in.inc"
};
constexpr unsigned char data_h_in[] = {
#include "hexarray_embed_data.h.in.inc"
};
constexpr unsigned char data_c_in[] = {
#include "hexarray_embed_data.c.in.inc"
};
constexpr unsigned char media_types[] = {
#include "hexarray-media-types.inc"
};

template <std::size_t n>
std::string_view text(const unsigned char (&bytes)[n]) noexcept {
    // The length counts exactly the included bytes: no terminator is added, so a view must not be
    // passed on as a C string.
    return {reinterpret_cast<const char*>(bytes), n};
}

}  // namespace

std::string_view collection_header() noexcept { return text(collection_h_in); }
std::string_view entry_type_header() noexcept { return text(collection_h); }
std::string_view cpp_view() noexcept { return text(collection_hpp); }
std::string_view collection_table() noexcept { return text(collection_c_in); }
std::string_view collection_unit() noexcept { return text(collection_unit_c_in); }
std::string_view data_header() noexcept { return text(data_h_in); }
std::string_view data_source() noexcept { return text(data_c_in); }
std::string_view media_types_table() noexcept { return text(media_types); }

}  // namespace hexarray::embed::templates
