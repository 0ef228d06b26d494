// Whether a compile may run on another machine: distcc or icecc among the
// words that start it (a launcher's words, then the compiler and its first
// arguments), each taken for what it runs, and a ccache taken for the
// prefix command it hands its compiles to.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hexarray::embed {

// "distcc" or "icecc" where a compile run as `words` may run elsewhere, or
// empty where it runs here. A word is found on PATH where it names no
// folder and followed through every link, so that distcc's masquerade
// links (/usr/lib/distcc/gcc) count as distcc; a ccache's prefix is what
// `ccache --get-config prefix_command` prints (run without a shell), or
// CCACHE_PREFIX where that ccache cannot say, split at spaces as ccache
// splits it.
[[nodiscard]] std::string distributed_compiler(std::span<const std::string> words);

// The folders of a PATH value, an empty one standing for the working
// directory, and where `word` is found among them: the first executable
// file there, or empty.
[[nodiscard]] std::string found_on_path(std::string_view word, std::string_view path);

// hexarray-embed distributed [--] WORD...: prints the compiler and a
// newline, or nothing (as for no WORD at all); exit 0.
[[nodiscard]] int embed_distributed(std::span<const std::string> args);

}  // namespace hexarray::embed
