// The text step: a file's bytes as hexarray writes them, and the final
// newline that strict C compilers want at the end of an included file,
// formatted in process by the tool's own copy loop.
#pragma once

#include "stream.hpp"

namespace hexarray::embed {

// hexarray-embed inc --input INPUT --output OUTPUT: the exit status, with
// the reason on standard error. OUTPUT is written next to itself and
// renamed into place only when complete; a failure leaves no OUTPUT. The
// reads and writes go through `io`, for tests.
[[nodiscard]] int embed_inc(const char* input, const char* output, const io_calls& io = system_io);

}  // namespace hexarray::embed
