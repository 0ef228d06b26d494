// What the tests of hexarray-embed's steps share: a folder of their own,
// files written and read whole, and other programs run with their output
// caught, for answers from outside the code under test (the shell scripts
// the steps replace, sha256sum, the hexarray tool).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stream.hpp"
#include "tool_command.hpp"

namespace hexarray::testing {

// The words that start a program built for the target: the emulator's
// first in a cross build, as for the tool.
inline std::vector<std::string> target_command(const char* program) {
    std::vector<std::string> words = tool_command();
    words.back() = program;
    return words;
}

// Whether target programs run here as they are, which the scripts need.
inline bool runs_natively() { return tool_command().size() == 1; }

namespace fs = std::filesystem;

// Stand-ins for read(2) and write(2) through the copy loop's seam: every
// third call interrupted and the others moving a few bytes at most (a write
// fewer than a read, so every write is cut short), or every call failing as
// a full disk or a bad sector does.
inline int seam_calls = 0;
inline ssize_t choppy_read(int fd, void* buf, std::size_t count) {
    if (++seam_calls % 3 == 0) return errno = EINTR, -1;
    return ::read(fd, buf, std::min<std::size_t>(count, 11));
}
inline ssize_t choppy_write(int fd, const void* buf, std::size_t count) {
    if (++seam_calls % 3 == 0) return errno = EINTR, -1;
    return ::write(fd, buf, std::min<std::size_t>(count, 3));
}
inline ssize_t full_disk(int, const void*, std::size_t) { return errno = ENOSPC, -1; }
inline ssize_t bad_sector(int, void*, std::size_t) { return errno = EIO, -1; }
inline constexpr io_calls choppy_io{choppy_read, choppy_write, ::poll, fcntl_int};
inline constexpr io_calls full_disk_io{::read, full_disk, ::poll, fcntl_int};
inline constexpr io_calls bad_sector_io{bad_sector, ::write, ::poll, fcntl_int};

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct ran {
    int status = -1;  // the exit status, or -1 where it did not exit
    std::string out, err;
};

// Runs `words` in the working directory, its standard output and error
// caught in files of `scratch`.
inline ran run_program(const std::vector<std::string>& words, const fs::path& scratch) {
    // Named by this process, since a scratch folder may be shared: ctest runs
    // each test in a process of its own, many at once, in one TempDir().
    const std::string own = std::to_string(getpid());
    const fs::path out = scratch / ("stdout." + own), err = scratch / ("stderr." + own);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ran result;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out);
    result.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// The files below `folder`, by their paths from it, sorted; the tests'
// own left out.
inline std::vector<std::string> names_in_tree(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory() && entry.path().filename() != ".scratch")
            names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string sha256sum_of(const fs::path& path, const fs::path& scratch) {
    // From standard input, since sha256sum escapes a name with a backslash.
    return run_program({"sh", "-c", "sha256sum < \"$1\"", "sh", path.string()}, scratch).out.substr(0, 64);
}

// A new folder for one test, which is also the working directory (and
// $PWD) while the test runs, so relative paths are the scripts' relative
// paths too.
class in_scratch_folder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "hexarray-embed-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name;
        scratch = root / ".scratch";
        fs::create_directories(scratch);
        previous = fs::current_path();
        fs::current_path(root);
        setenv("PWD", root.c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(previous);
        setenv("PWD", previous.c_str(), 1);
        fs::remove_all(root);
    }

    // The names in a folder, leaving out the test's own.
    std::vector<std::string> names_in(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != ".scratch") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root, scratch, previous;
};

// Standard error, caught in a file while one of these lives.
class caught_stderr {
public:
    explicit caught_stderr(const fs::path& file) : file_(file) {
        saved_ = dup(2);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~caught_stderr() { restore(); }
    std::string text() {
        restore();
        return read_file(file_);
    }

private:
    void restore() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

}  // namespace hexarray::testing
