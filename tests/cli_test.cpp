// Runs the built binary as a user would, with real files, pipes and devices.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "reference.hpp"
#include "same_text.hpp"
#include "tool_command.hpp"

namespace {

namespace fs = std::filesystem;
using hexarray::testing::random_bytes;
using hexarray::testing::reference_text;
using hexarray::testing::same_text;
using hexarray::testing::shell_words;
using hexarray::testing::start_program;
using hexarray::testing::start_tool;
using hexarray::testing::tool_streams;
using hexarray::testing::why_tool_cannot_start;

enum class out_kind { capture, dev_full, closed, broken_pipe, append_to_input, given_fd };

struct run_options {
    std::vector<std::string> args;
    out_kind out = out_kind::capture;
    bool ignore_sigpipe = false;
    int fd = -1;  // standard output, for out_kind::given_fd; the caller keeps it
};

struct run_result {
    int status = -1;  // exit status, or -1 when a signal ended the process
    int signal = 0;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

std::string as_string(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

class Cli : public ::testing::Test {
public:
    fs::path dir;

    void SetUp() override {
        if (!why_tool_cannot_start().empty()) GTEST_SKIP() << why_tool_cannot_start();
        std::string tmpl = (fs::temp_directory_path() / "hexarray-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // Standard input holds text that must never show up in the output.
        spit(dir / "stdin", "standard input must not be read");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs hexarray in `dir` with the given arguments and output set-up.
    run_result run(const run_options& opt) const {
        const fs::path out_path = opt.out == out_kind::append_to_input ? dir / opt.args.at(0) : dir / "stdout";
        const fs::path err_path = dir / "stderr";
        int out_fd = -1;
        switch (opt.out) {
            case out_kind::capture:
                out_fd = open(out_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                break;
            case out_kind::append_to_input: out_fd = open(out_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC); break;
            case out_kind::dev_full: out_fd = open("/dev/full", O_WRONLY | O_CLOEXEC); break;
            case out_kind::closed: break;
            case out_kind::given_fd: out_fd = fcntl(opt.fd, F_DUPFD_CLOEXEC, 0); break;
            case out_kind::broken_pipe: {
                int p[2];
                if (pipe2(p, O_CLOEXEC) != 0) return {};
                close(p[0]);
                out_fd = p[1];
                break;
            }
        }
        const int err_fd = open(err_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in_fd = open((dir / "stdin").c_str(), O_RDONLY | O_CLOEXEC);

        int error = 0;
        const pid_t pid = start_tool(opt.args, {in_fd, out_fd, err_fd}, dir.c_str(), opt.ignore_sigpipe, error);
        if (pid < 0) ADD_FAILURE() << "cannot start the tool: " << std::strerror(error);
        if (out_fd >= 0) close(out_fd);
        close(err_fd);
        close(in_fd);
        int wstatus = 0;
        if (pid >= 0) waitpid(pid, &wstatus, 0);

        run_result r;
        if (WIFEXITED(wstatus))
            r.status = WEXITSTATUS(wstatus);
        else
            r.signal = WTERMSIG(wstatus);
        if (opt.out == out_kind::capture) r.out = slurp(out_path);
        r.err = slurp(err_path);
        return r;
    }
};

struct cli_case {
    const char* name;
    std::function<void(const fs::path& dir)> setup;  // makes the files in the test directory
    run_options options;
    int want_status;
    std::function<std::string(const fs::path& dir)> want_out;  // null: expect no output at all
};

void PrintTo(const cli_case& c, std::ostream* os) { *os << c.name; }

class CliTable : public Cli, public ::testing::WithParamInterface<cli_case> {};

TEST_P(CliTable, StatusAndOutput) {
    const cli_case& c = GetParam();
    if (c.setup) c.setup(dir);
    const run_result r = run(c.options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.want_status);
    EXPECT_TRUE(same_text(r.out, c.want_out ? c.want_out(dir) : std::string()));
    EXPECT_EQ(r.err, "") << "the tool never writes to standard error";
}

auto file_with(const std::string& name, const std::string& data) {
    return [name, data](const fs::path& dir) { spit(dir / name, data); };
}
auto dump_of(const std::string& name) {
    return [name](const fs::path& dir) { return reference_text(slurp(dir / name)); };
}
auto text(const std::string& s) {
    return [s](const fs::path&) { return s; };
}

const std::string some_bytes = as_string(random_bytes(300000, 11));
const std::string all_values = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}();

// One row a case; kept as a table rather than reflowed.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CliTable,
    ::testing::Values(
        cli_case{"NoArgument", nullptr, {{}}, 255, nullptr},
        cli_case{"TwoArguments", file_with("a", "x"), {{"a", "a"}}, 255, nullptr},
        cli_case{"MissingPath", nullptr, {{"no-such-file"}}, 254, nullptr},
        cli_case{"EmptyPath", nullptr, {{""}}, 254, nullptr},
        cli_case{"Directory", [](const fs::path& d) { fs::create_directory(d / "sub"); }, {{"sub"}}, 254, nullptr},
        cli_case{"TrailingSlashOnAFile", file_with("f", "x"), {{"f/"}}, 254, nullptr},
        cli_case{"EmptyFile", file_with("empty", ""), {{"empty"}}, 0, nullptr},
        cli_case{"ThreeBytes", file_with("abc", "abc"), {{"abc"}}, 0, text("\n0x61, 0x62, 0x63, ")},
        cli_case{"OneZeroByte", file_with("z", std::string(1, '\0')), {{"z"}}, 0, text("\n0x00, ")},
        cli_case{"SeventeenBytes", file_with("s", std::string(17, '\xff')), {{"s"}}, 0, dump_of("s")},
        cli_case{"EveryByteValue", file_with("all", all_values), {{"all"}}, 0, dump_of("all")},
        cli_case{"ManyBlocks", file_with("big", some_bytes), {{"big"}}, 0, dump_of("big")},
        cli_case{"DashIsAFileName", file_with("-", "dash"), {{"-"}}, 0, text(reference_text("dash"))},
        cli_case{"HelpIsAFileName", file_with("--help", "help"), {{"--help"}}, 0, text(reference_text("help"))},
        cli_case{"ProcFileWithoutASize", nullptr, {{"/proc/version"}}, 0,
                 [](const fs::path&) { return reference_text(slurp("/proc/version")); }},
        // Ends at offset 0 yet holds the tool's own arguments, NUL-terminated.
        cli_case{"ProcFileThatSaysItIsEmpty", nullptr, {{"/proc/self/cmdline"}}, 0,
                 text(reference_text(std::string(HEXARRAY_BINARY) + '\0' + "/proc/self/cmdline" + '\0'))},
        cli_case{"ReadError", nullptr, {{"/proc/self/mem"}}, 253, nullptr},
        cli_case{"DiskFull", file_with("f", "abc"), {{"f"}, out_kind::dev_full}, 252, nullptr},
        cli_case{"ClosedOutput", file_with("f", "abc"), {{"f"}, out_kind::closed}, 252, nullptr},
        cli_case{"BrokenPipeWithSigpipeIgnored", file_with("f", some_bytes), {{"f"}, out_kind::broken_pipe, true},
                 252, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Cli, BrokenPipeEndsTheProcessBySigpipe) {
    spit(dir / "f", some_bytes);
    const run_result r = run({{"f"}, out_kind::broken_pipe});
    EXPECT_EQ(r.signal, SIGPIPE);
}

// A helper program that runs beside the tool: cat from the build machine,
// since the tests start no threads (see start_program()).
pid_t start_helper(const std::string& shell_command, const tool_streams& streams, const fs::path& dir) {
    int error = 0;
    const pid_t pid = start_program({"/bin/sh", "-c", shell_command}, streams, dir.c_str(), false, error);
    if (pid < 0) ADD_FAILURE() << "cannot start /bin/sh: " << std::strerror(error);
    return pid;
}

// Ends a helper, done or not, so a tool that never read or wrote leaves
// none behind waiting.
void stop_helper(pid_t pid) {
    if (pid < 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST_F(Cli, NamedPipeIsReadToItsEnd) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    spit(dir / "data", some_bytes);
    // More than a pipe holds, so the reader must keep up with the writer.
    // The writer waits in open() for a reader, and is stopped once the tool
    // has exited, whether or not it ever opened the pipe.
    const pid_t writer = start_helper("exec cat data > fifo", {}, dir);
    const run_result r = run({{"fifo"}});
    stop_helper(writer);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(same_text(r.out, reference_text(some_bytes)));
}

// Runs hexarray with a pipe as standard output and returns the pipe's size
// afterwards; `size`, when not 0, is set first.
struct piped_run {
    run_result result;
    std::string text;
    int pipe_size = 0;
};

piped_run run_into_pipe(const Cli& cli, const std::string& file, int size) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return {};
    if (size != 0 && fcntl(p[1], F_SETPIPE_SZ, size) < 0) {
        close(p[0]);
        close(p[1]);
        return {};
    }
    // The reader copies the pipe to a file as the tool writes.
    const fs::path text_path = cli.dir / "piped";
    const int text_fd = open(text_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t reader = start_helper("exec cat", {p[0], text_fd, 2}, cli.dir);
    close(p[0]);
    close(text_fd);
    piped_run r;
    run_options opt{{file}, out_kind::given_fd};
    opt.fd = p[1];
    r.result = cli.run(opt);
    r.pipe_size = fcntl(p[1], F_GETPIPE_SZ);
    close(p[1]);
    if (reader >= 0) waitpid(reader, nullptr, 0);
    r.text = slurp(text_path);
    return r;
}

TEST_F(Cli, OutputPipeIsGrownToOneMebibyte) {
    spit(dir / "f", some_bytes);
    const piped_run r = run_into_pipe(*this, "f", 0);
    EXPECT_EQ(r.result.status, 0);
    EXPECT_TRUE(same_text(r.text, reference_text(some_bytes)));
    EXPECT_EQ(r.pipe_size, 1 << 20);
}

TEST_F(Cli, LargerOutputPipeIsNeverShrunk) {
    spit(dir / "f", some_bytes);
    // Past the unprivileged limit only a privileged process can make a pipe this large.
    const piped_run r = run_into_pipe(*this, "f", 4 << 20);
    if (r.pipe_size == 0) GTEST_SKIP() << "cannot make a 4 MiB pipe here";
    EXPECT_EQ(r.result.status, 0);
    EXPECT_TRUE(same_text(r.text, reference_text(some_bytes)));
    EXPECT_EQ(r.pipe_size, 4 << 20);
}

TEST_F(Cli, FileThatGrowsIntoItsOwnOutputEnds) {
    // hexarray f >> f: only the bytes measured at the start are dumped.
    spit(dir / "f", some_bytes);
    const run_result r = run({{"f"}, out_kind::append_to_input});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(same_text(slurp(dir / "f"), some_bytes + reference_text(some_bytes)));
}

// Meson's exe_wrapper reaches the tests as one string quoted by Python's
// shlex; a word split wrongly would start the wrong program.
TEST(ShellWords, SplitLikeAShell) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  qemu-aarch64 -L   /usr/aarch64-linux-gnu ", {"qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"}},
        {"qemu-arm -L '/opt/arm root'", {"qemu-arm", "-L", "/opt/arm root"}},
        {"'' a'b'\\\"c", {"", "ab\"c"}},
        {"'it'\"'\"'s' \"a \\\"b\\\" $\"", {"it's", "a \"b\" $"}},
    };
    for (const auto& c : cases) EXPECT_EQ(shell_words(c.line), c.words) << c.line;
}

}  // namespace
