// The wrong place to run: no terminal, two terminals, a terminal type that
// is unknown, cannot move the cursor, or holds bytes that could drive the
// terminal. One line on standard error, exit 1, nothing written.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "interactive_shell.h"
#include "testing/pty_terminal.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

TEST(WrongPlace, NotOnATerminal)
{
    struct Case {
        const char* name;
        const char* redirection;
    };
    const Case cases[] = {
        {"output to a file", "> \"$OUT\""},
        {"input from nowhere", "< /dev/null"},
        {"both", "< /dev/null > \"$OUT\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string out = dir.path() + "/out";
        PtyTerminal::Options options =
            underShC(std::string("exec \"$WEIRS\" ") + c.redirection + "; echo never");
        options.environment.emplace_back("OUT", out);
        PtyTerminal t(options);
        const auto status = t.waitForExit();
        ASSERT_TRUE(status) << t.screen();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_TRUE(t.waitForText("weirs: standard input and output must be a terminal")) << t.screen();
        EXPECT_EQ(dir.readFile("out"), "") << "nothing on standard output";
        EXPECT_EQ(t.row(2), fullRow("")) << "one line only";
        EXPECT_TRUE(terminalGivenBack(t));
    }
}

TEST(WrongPlace, UnusableTerminalType)
{
    struct Case {
        const char* term;
        const char* message;
    };
    const Case cases[] = {
        {"", "weirs: TERM is not set"},
        {"no-such-terminal", "weirs: unknown terminal type 'no-such-terminal' (TERM)"},
        {"dumb", "weirs: terminal type 'dumb' (TERM) cannot move the cursor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyTerminal::Options options;
        options.term = c.term;
        PtyTerminal t(options);
        const auto status = t.waitForExit();
        ASSERT_TRUE(status) << t.screen();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_TRUE(t.waitForRow(1, c.message)) << t.screen();
        EXPECT_EQ(t.row(2), fullRow("")) << t.screen();
        // The two extra bytes are the line end, which the terminal turns from LF into CR LF: the
        // 22 characters of "weirs: TERM is not set" arrive as 24 bytes. Counting bytes also
        // catches an escape sequence that leaves no trace on the screen.
        EXPECT_EQ(t.bytesReceived(), std::string(c.message).size() + 2) << "nothing but the message";
    }
}

TEST(WrongPlace, ATerminalTypeWithAC1ByteIsShownSafely)
{
    TempDirectory dir;
    PtyTerminal::Options options = underShC("exec \"$WEIRS\" 2>\"$ERRORS\"");
    options.environment.emplace_back("ERRORS", dir.path() + "/errors");
    options.term =
        "xterm\x9b"
        "2J";
    PtyTerminal t(options);
    const auto status = t.waitForExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << t.screen();
    EXPECT_EQ(dir.readFile("errors"), "weirs: unknown terminal type 'xterm?2J' (TERM)\n") << "byte for byte";
}

TEST(WrongPlace, InputAndOutputOnTwoTerminals)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string other = ttyname(slave);
    PtyTerminal::Options options = underShC("exec \"$WEIRS\" < \"$OTHER\"");
    options.environment.emplace_back("OTHER", other);
    PtyTerminal t(options);
    const auto status = t.waitForExit();
    close(slave);
    close(master);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << t.screen();
    const std::string message = "weirs: standard input and output must be the same terminal";
    EXPECT_TRUE(t.waitForRow(1, message)) << t.screen();
    EXPECT_EQ(t.bytesReceived(), message.size() + 2) << "nothing but the message";
}

// Input through /dev/tty, as a script whose own input is a pipe starts a
// terminal program, is the controlling terminal: the same as the output.
TEST(WrongPlace, InputThroughDevTtyIsTheSameTerminal)
{
    WaitBudget answers(5s, ANSWER);
    for (const char* redirection : {"< /dev/tty", "> /dev/tty", "< /dev/tty > /dev/tty"}) {
        SCOPED_TRACE(redirection);
        PtyTerminal t(underShC(std::string("exec \"$WEIRS\" ") + redirection));
        ASSERT_TRUE(tableReady(t));
        t.sendBytes("\x03");
        const auto status = t.waitForExit(answers.next());
        EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << t.screen();
    }
}

// The same from an interactive shell, where the job runs in a process
// group of its own that is not the session's: /dev/tty is still the
// terminal the shell and the program share.
TEST(WrongPlace, InputThroughDevTtyFromAnInteractiveShell)
{
    using namespace interactive_shell;
    WaitBudget answers(5s, ANSWER);
    for (const char* redirection : {"< /dev/tty", "> /dev/tty"}) {
        SCOPED_TRACE(redirection);
        PtyTerminal t(bashOptions());
        ASSERT_TRUE(prompted(t, 1));
        t.type(std::string("\"$WEIRS\" ") + redirection + "\r");
        ASSERT_TRUE(tableReady(t));
        t.sendBytes("\x03");
        ASSERT_TRUE(prompted(t, 2));
        const std::size_t from = t.output().size();
        t.type("echo status $?\r");
        EXPECT_TRUE(t.waitUntil([&] { return t.output().find("status 130", from) != std::string::npos; },
                                answers.next()))
            << "not ended by Ctrl-C" << t.screen();
    }
}

}  // namespace
