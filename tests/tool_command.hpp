// How the tests start the built tool: directly, or in a cross build through
// the emulator that runs the target's programs here. CMake compiles its
// CMAKE_CROSSCOMPILING_EMULATOR in as HEXARRAY_EMULATOR; Meson knows its
// exe_wrapper only when the tests run, and hands it over as MESON_EXE_WRAPPER.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hexarray::testing {

// Splits a command line into words as a POSIX shell does, for the wrapper
// Meson passes quoted by Python's shlex.
inline std::vector<std::string> shell_words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (c == '\'') {
            const std::size_t close = std::min(line.find('\'', i + 1), line.size());
            word.append(line.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && std::strchr("\"\\$`", line[i + 1]) != nullptr) ++i;
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// The words that start the tool: the emulator's, if any, then the tool's path.
inline const std::vector<std::string>& tool_command() {
    static const std::vector<std::string> command = [] {
#ifdef HEXARRAY_EMULATOR
        std::vector<std::string> words{HEXARRAY_EMULATOR};
#else
        const char* wrapper = std::getenv("MESON_EXE_WRAPPER");
        std::vector<std::string> words = shell_words(wrapper != nullptr ? wrapper : "");
#endif
        words.emplace_back(HEXARRAY_BINARY);
        return words;
    }();
    return command;
}

// The tool's standard input, output and error for start_tool(); -1 leaves
// that one closed.
struct tool_streams {
    int in = -1, out = -1, err = -1;
};

// Starts the program `words` (found on PATH), in `dir` when not null, with
// SIGPIPE at its default or ignored. The process id, or -1 with `error` set
// when it cannot be started.
//
// posix_spawn rather than fork, and no threads in the tests: under qemu-i386
// 7.2 glibc's fork() never returns in the child and pthread_create() never
// returns at all; a spawn also reports a failed exec as its result.
inline pid_t start_program(std::vector<std::string> words, const tool_streams& streams, const char* dir,
                           bool ignore_sigpipe, int& error) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (dir != nullptr) posix_spawn_file_actions_addchdir_np(&actions, dir);
    const int fds[] = {streams.in, streams.out, streams.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (fds[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, fds[fd], fd);
        else
            posix_spawn_file_actions_addclose(&actions, fd);
    }
    // A spawn can set a signal to its default but not ignore it, so an
    // ignored SIGPIPE is inherited from this process, ignored for the moment
    // of the spawn.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, sigpipe;
    sigemptyset(&none);
    sigemptyset(&sigpipe);
    if (!ignore_sigpipe) sigaddset(&sigpipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &sigpipe);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    if (ignore_sigpipe) sigaction(SIGPIPE, &ignore, &before);

    pid_t pid = -1;
    error = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);

    if (ignore_sigpipe) sigaction(SIGPIPE, &before, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// start_program() for the tool with `args`, through the emulator if any.
inline pid_t start_tool(const std::vector<std::string>& args, const tool_streams& streams, const char* dir,
                        bool ignore_sigpipe, int& error) {
    std::vector<std::string> words = tool_command();
    words.insert(words.end(), args.begin(), args.end());
    return start_program(std::move(words), streams, dir, ignore_sigpipe, error);
}

// Why the tool cannot be started here (no emulator for a cross-built tool,
// an emulator that is not installed), or "" when it can. Found once, by
// starting it without an argument; how it then exits is for the tests to judge.
inline const std::string& why_tool_cannot_start() {
    static const std::string reason = []() -> std::string {
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        int error = 0;
        const pid_t pid = start_tool({}, {null, null, null}, nullptr, false, error);
        close(null);
        if (pid >= 0) {
            int wstatus = 0;
            waitpid(pid, &wstatus, 0);
            return "";
        }
        std::string command;
        for (const std::string& word : tool_command()) command += (command.empty() ? "" : " ") + word;
        return "cannot start `" + command + "`: " + std::strerror(error) +
               (error == ENOEXEC ? " (a cross-built tool needs an emulator: CMAKE_CROSSCOMPILING_EMULATOR, or Meson's "
                                   "exe_wrapper)"
                                 : "");
    }();
    return reason;
}

}  // namespace hexarray::testing
