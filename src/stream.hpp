// The copy loop: reads a file descriptor in large blocks, formats each block
// and writes all of the text to another descriptor.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <limits>

#include "format.hpp"

namespace hexarray {

// The system calls the loop makes, gathered so tests can inject faults.
struct io_calls {
    ssize_t (*read)(int fd, void* buf, std::size_t count);
    ssize_t (*write)(int fd, const void* buf, std::size_t count);
    int (*poll)(pollfd* fds, nfds_t nfds, int timeout);
    int (*fcntl)(int fd, int cmd, int arg);  // F_GETPIPE_SZ and F_SETPIPE_SZ
};

// fcntl(2) takes its argument through `...`, so it has no address of this type.
inline int fcntl_int(int fd, int cmd, int arg) noexcept { return ::fcntl(fd, cmd, arg); }

inline constexpr io_calls system_io{::read, ::write, ::poll, fcntl_int};

inline constexpr std::size_t read_block_size = std::size_t{256} * 1024;

// The smallest block the loop reads when the input's size is known.
inline constexpr std::size_t min_block_size = std::size_t{4} * 1024;

// How many bytes the loop reads at a time for an input of `limit` bytes:
// about a 64th of it, as a power of two from min_block_size to
// read_block_size. Each page of the buffers costs a fault the first time it
// is touched, and the text of a smaller block is still in the cache when it
// is written out; both outweigh the extra calls up to a few MiB, measured on
// files in the page cache. An input of unknown size (until_end) or of
// 16 MiB and more gets whole blocks, so memory stops growing there.
[[nodiscard]] constexpr std::size_t block_size_for(std::uint64_t limit) noexcept {
    std::size_t block = min_block_size;
    while (block < read_block_size && limit / 64 > block) block *= 2;
    return block;
}

// The loop's working memory, fixed in size; the caller decides where it lives.
struct dump_buffers {
    std::uint8_t in[read_block_size];
    char out[max_formatted_size(read_block_size)];
};

// Read to the end of the input, however long it is.
inline constexpr std::uint64_t until_end = std::numeric_limits<std::uint64_t>::max();

enum class dump_result { ok, read_failed, write_failed };

// Dumps at most `limit` bytes of `in_fd` to `out_fd`, from its current
// position, stopping early at the end of the input. Interrupted and partial
// calls are continued and EAGAIN is waited out, so only a real failure of a
// read or a write ends the loop before that. An output pipe smaller than
// 1 MiB is grown to 1 MiB first, where the system allows it.
[[nodiscard]] dump_result dump(int in_fd, int out_fd, std::uint64_t limit, dump_buffers& buffers,
                               const io_calls& io = system_io) noexcept;

}  // namespace hexarray
