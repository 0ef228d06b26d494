// The text step: a file's bytes as hexarray writes them, and the final
// newline that strict C compilers want at the end of an included file,
// formatted in process by the tool's own copy loop.
#pragma once

namespace hexarray::embed {

// hexarray-embed inc --input INPUT --output OUTPUT: the exit status, with
// the reason on standard error. OUTPUT is written next to itself and
// renamed into place only when complete; a failure leaves no OUTPUT.
[[nodiscard]] int embed_inc(const char* input, const char* output);

}  // namespace hexarray::embed
