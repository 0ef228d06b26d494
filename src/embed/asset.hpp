// The asset step: a file's bytes copied once under a name of their own,
// OUTPUT's without .h and then their SHA-256, and OUTPUT, the header that
// the file's unit includes to find that copy and check it. The unit reads
// the copy, never the file, so no compile on another machine and no cache
// can pair the unit with other bytes. A file of 2 MiB or more is hashed on
// a second thread while it is copied, so that the hash and the copy
// take the longer of their times, not the sum.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files.hpp"
#include "stream.hpp"

namespace hexarray::embed {

// The header's text for a copy at `copy_path` (from the top of the tree)
// whose bytes start with `first_bytes` (four or fewer), number `size` and
// hash to `sha256`: the asset header a unit includes.
[[nodiscard]] std::string asset_header_text(std::string_view copy_path, std::span<const std::uint8_t> first_bytes,
                                            std::uint64_t size, std::string_view sha256);

// How many times a file that changes while it is read is read again.
inline constexpr int asset_reads = 3;

// For tests: the system calls that read the file and write its copy (all
// made on the calling thread), and a call after each read of the file,
// before it is checked for having changed meanwhile.
struct asset_hooks {
    const io_calls* io = &system_io;
    void (*after_read)(void* context, int attempt) = nullptr;
    void* context = nullptr;
};

// hexarray-embed asset --input INPUT --output OUTPUT: the exit status, with
// the reason on standard error. A record beside OUTPUT keeps what the file
// was; a run that finds the file's stat equal to it, the header and copy
// there, ends at once and writes nothing.
[[nodiscard]] int embed_asset(const char* input, const char* output, const asset_hooks& hooks = {});

// The same, then for each of `objects` (the file's unit's objects, one for
// each target that embeds it), where it holds the mark of another header's
// text, the header's time set to now, so that the unit compiles again (see
// unit_mark.hpp).
[[nodiscard]] int embed_asset(const char* input, const char* output, std::span<const std::string> objects,
                              const asset_hooks& hooks = {});

// What the asset step made of a file: the length and SHA-256 of the bytes
// read, and the file's stat as it was read.
struct asset_made {
    std::uint64_t length = 0;
    std::string sha256;
    file_seen seen;
};

// The asset step with no record of its own, for a collection's unit, which
// keeps one record of all its files: reads INPUT once into its copy beside
// OUTPUT and publishes both. The copy that the header named before goes; no
// other (a folder of thousands of files is not read for each one).
[[nodiscard]] int make_asset(const char* input, const char* output, asset_made& made, const asset_hooks& hooks = {});

// For tests: the hooks a collection's unit reads its files with.
inline asset_hooks unit_asset_hooks{};

}  // namespace hexarray::embed
