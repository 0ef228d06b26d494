#include "distributed.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "files.hpp"
#include "options.hpp"

namespace hexarray::embed {
namespace {

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program a word runs: found on PATH where it names no folder, then
// every link resolved; the word itself where neither finds anything.
std::string program_of(const std::string& word) {
    std::string found = word;
    if (word.find('/') == std::string::npos) {
        const char* path = std::getenv("PATH");
        // The shell's own default where PATH is unset.
        std::string on_path = found_on_path(word, path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
        if (!on_path.empty()) found = std::move(on_path);
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(found.c_str(), nullptr), &std::free);
    return real != nullptr ? std::string(real.get()) : found;
}

// What `program --get-config prefix_command` prints, its final newlines
// gone; false where it could not be run or did not succeed.
bool ccache_prefix(const std::string& program, std::string& prefix) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {program.c_str(), "--get-config", "prefix_command", nullptr};
    pid_t pid = 0;
    const bool spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    prefix.clear();
    std::uint8_t block[512];
    ssize_t n;
    while (spawned && (n = read_some(pipe_fds[0], block)) > 0)
        prefix.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    if (!spawned) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    while (!prefix.empty() && prefix.back() == '\n') prefix.pop_back();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> split_at_spaces(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A ccache whose prefix is a ccache again would be asked forever.
constexpr int deepest_prefix = 8;

std::string through(std::span<const std::string> words, int depth) {
    for (const std::string& word : words) {
        if (word.empty()) continue;
        const std::string program = program_of(word);
        bool ccache = false;
        for (const std::string_view name : {name_of(word), name_of(program)}) {
            if (name == "distcc" || name == "icecc") return std::string(name);
            ccache = ccache || name == "ccache";
        }
        if (!ccache || depth >= deepest_prefix) continue;
        // An older ccache that cannot report its setting has the environment's.
        std::string prefix;
        if (!ccache_prefix(program, prefix)) {
            const char* from_environment = std::getenv("CCACHE_PREFIX");
            prefix = from_environment != nullptr ? from_environment : "";
        }
        const std::vector<std::string> prefix_words = split_at_spaces(prefix);
        if (std::string found = through(prefix_words, depth + 1); !found.empty()) return found;
    }
    return "";
}

}  // namespace

std::string found_on_path(std::string_view word, std::string_view path) {
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find(':', at), path.size());
        // An empty part of PATH is the current folder, as the shell takes it.
        const std::string_view folder = end == at ? std::string_view(".") : path.substr(at, end - at);
        std::string candidate;
        candidate.reserve(folder.size() + 1 + word.size());
        candidate.append(folder).append(1, '/').append(word);
        if (is_executable_file(candidate)) return candidate;
        at = end + 1;
    }
    return "";
}

std::string distributed_compiler(std::span<const std::string> words) { return through(words, 0); }

int embed_distributed(std::span<const std::string> args) {
    // A launcher's or compiler's word may start with --, so there are no options to read.
    const std::string found = distributed_compiler(parse_options(args, {.where = operands::all}).operands);
    if (!found.empty()) (void)write_all(STDOUT_FILENO, found + "\n");
    return 0;
}

}  // namespace hexarray::embed
