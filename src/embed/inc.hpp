// The text step: a file's bytes as hexarray writes them, and the final
// newline that strict C compilers want at the end of an included file,
// formatted in process by the tool's own copy loop.
#pragma once

#include "stream.hpp"

namespace hexarray::embed {

// For tests: the system calls that read the file and write the text, and a
// call after each read of the file, before it is checked for having changed
// meanwhile.
struct inc_hooks {
    const io_calls* io = &system_io;
    void (*after_read)(void* context, int attempt) = nullptr;
    void* context = nullptr;
};

// hexarray-embed inc --input INPUT --output OUTPUT: the exit status, with
// the reason on standard error. OUTPUT is written next to itself and
// renamed into place only when complete and only when its bytes change; a
// failure leaves no OUTPUT. A record beside OUTPUT keeps what the file was,
// and a run that finds its stat equal to it, and OUTPUT there, writes
// nothing. A file that changes while it is read is read again.
[[nodiscard]] int embed_inc(const char* input, const char* output, const inc_hooks& hooks = {});
[[nodiscard]] inline int embed_inc(const char* input, const char* output, const io_calls& io) {
    return embed_inc(input, output, inc_hooks{.io = &io});
}

// The text step with no record, for a collection's unit, which keeps one
// record of all its files and makes the text from a content-named copy.
[[nodiscard]] int make_inc(const char* input, const char* output, bool keep_record, const inc_hooks& hooks = {});

}  // namespace hexarray::embed
