// The command line answers without touching the terminal: --help and
// --version on standard output, anything else refused on standard error.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "testing/pty_terminal.h"
#include "testing/run_command.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;

// Answering the command line takes the program milliseconds: a table of
// them is given this much, all told.
constexpr std::chrono::milliseconds ANSWERS_TAKE = 3000ms;

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* output;  // the start of standard output
    const char* errors;  // all of standard error
};
const Case CASES[] = {
    {"help", {"--help"}, 0, "Usage: weirs\n", ""},
    {"version", {"--version"}, 0, "weirs 1.0\n", ""},
    {"an option after help", {"--help", "--bogus"}, 2, "",
     "weirs: --help takes no argument: '--bogus'\nTry 'weirs --help'.\n"},
    {"an operand after version", {"--version", "x"}, 2, "",
     "weirs: --version takes no argument: 'x'\nTry 'weirs --help'.\n"},
    {"unknown option", {"-h"}, 2, "", "weirs: unknown argument '-h'\nTry 'weirs --help'.\n"},
    {"an operand", {"table.txt"}, 2, "", "weirs: unknown argument 'table.txt'\nTry 'weirs --help'.\n"},
    {"control bytes shown safely",
     {"\x1b[2J\x9b"},
     2,
     "",
     "weirs: unknown argument '?[2J?'\nTry 'weirs --help'.\n"},
};

TEST(CommandLine, AnswersWithoutATerminal)
{
    WaitBudget answers(ANSWERS_TAKE);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{WEIRS_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandResult result = runCommand(argv, {{"TERM", "xterm-256color"}}, answers.next());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output.substr(0, std::string_view(c.output).size()), c.output);
        if (*c.output == '\0') {
            EXPECT_EQ(result.output, "");
        }
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ((result.output + result.errors).find('\x1b'), std::string::npos) << "no control sequence";
    }
}

TEST(CommandLine, AFailedWriteIsReported)
{
    WaitBudget answers(ANSWERS_TAKE);
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const CommandResult result =
            runCommand({"/bin/sh", "-c", "exec \"$WEIRS\" " + std::string(option) + " >/dev/full"},
                       {{"WEIRS", WEIRS_PROGRAM}}, answers.next());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "weirs: cannot write to standard output: No space left on device\n");
    }
}

// The exit status and standard error of the program run with `option`,
// its standard output on `terminal`; killed at the deadline, as runCommand
// does.
CommandResult runWithOutputOn(int terminal, const char* option, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    const auto left = [&] {
        return std::max(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                end - std::chrono::steady_clock::now())
                                                .count()));
    };
    int errors[2];
    if (pipe(errors) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(errors[0]);
        dup2(terminal, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        execl(WEIRS_PROGRAM, WEIRS_PROGRAM, option, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(errors[1]);
    CommandResult result;
    char buffer[256];
    for (pollfd p{errors[0], POLLIN, 0}; poll(&p, 1, left()) > 0;) {
        const ssize_t n = read(errors[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.errors.append(buffer, static_cast<std::size_t>(n));
    }
    close(errors[0]);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (left() == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.errors += "\n[killed: still running at the deadline]\n";
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// On a terminal standard output is line-buffered: on one that has hung up
// the write fails inside fwrite, leaving nothing for the flush to fail on.
TEST(CommandLine, AFailedWriteToAHungUpTerminalIsReported)
{
    WaitBudget answers(ANSWERS_TAKE);
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        int master = -1;
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        close(master);
        const CommandResult result = runWithOutputOn(slave, option, answers.next());
        close(slave);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "weirs: cannot write to standard output: Input/output error\n");
    }
}

// Started with an empty argv (argc 0), the program runs as with no
// arguments. Linux has passed an empty name instead since 5.18; older
// kernels and other systems do not.
TEST(CommandLine, AnEmptyArgvIsNoArguments)
{
    PtyTerminal::Options options;
    options.program = EMPTY_ARGV_PROGRAM;
    options.arguments = {WEIRS_PROGRAM};
    PtyTerminal t(options);
    EXPECT_TRUE(weirs_screen::tableReady(t));
    EXPECT_FALSE(t.exited());
}

TEST(CommandLine, AnswersOnATerminalWithoutTakingItOver)
{
    WaitBudget answers(ANSWERS_TAKE);
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        options.arguments = c.arguments;
        PtyTerminal t(options);
        const auto status = t.waitForExit(answers.next());
        ASSERT_TRUE(status && WIFEXITED(*status)) << t.screen();
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
        const std::string first = c.status == 0 ? c.output : c.errors;
        EXPECT_TRUE(t.waitForRow(1, first.substr(0, first.find('\n')))) << t.screen();
        EXPECT_FALSE(t.altScreen());
        // Everything written is the text alone, each line end made CR LF by
        // the terminal: no control sequence.
        std::vector<std::string> argv{WEIRS_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandResult plain = runCommand(argv, {}, answers.next());
        const std::string text = plain.output + plain.errors;
        EXPECT_EQ(t.bytesReceived(), text.size() + std::count(text.begin(), text.end(), '\n'));
    }
}

}  // namespace
