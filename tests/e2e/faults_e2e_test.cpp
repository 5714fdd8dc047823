// The terminal stays usable whatever happens: the wrong place to run,
// signals, suspending, hangup, resizing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/pty_terminal.h"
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
        PtyTerminal::Options options;
        options.program = "/bin/sh";
        options.arguments = {"-c", std::string("exec \"$WEIRS\" ") + c.redirection + "; echo never"};
        options.environment = {{"WEIRS", WEIRS_PROGRAM}, {"OUT", out}};
        PtyTerminal t(options);
        const auto status = t.waitForExit();
        ASSERT_TRUE(status) << t.screen();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_TRUE(t.waitForText("weirs: standard input and output must be a terminal")) << t.screen();
        EXPECT_EQ(dir.readFile("out"), "") << "nothing on standard output";
        EXPECT_EQ(t.row(2), fullRow("")) << "one line only";
        EXPECT_TRUE(terminalRestored(t));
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
        EXPECT_EQ(t.bytesReceived(), std::string(c.message).size() + 2) << "nothing but the message";
    }
}

// weirs started from an interactive job-control shell, with one row solved
// and "12" typed into the next entry.
struct JobControlShell : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(nextPrompt()) << t.screen();
        t.type(std::string(WEIRS_PROGRAM) + "\r");
        ASSERT_TRUE(tableReady(t));
        t.type("\r10\r3.33\r1\r12");
        ASSERT_TRUE(t.waitForCursor(11, 4)) << t.screen();
    }

    static PtyTerminal::Options shell()
    {
        PtyTerminal::Options options;
        options.program = "/bin/bash";
        options.arguments = {"--norc", "--noprofile", "--noediting", "-i"};
        options.environment = {{"PS1", "prompt> "}, {"HISTFILE", "/dev/null"}};
        return options;
    }

    // The shell reads a command only once it has shown its prompt: what is
    // typed earlier can be flushed as it takes the terminal back.
    bool nextPrompt()
    {
        ++prompts;
        return t.waitUntil([&] {
            const std::string screen = t.screen();
            int count = 0;
            for (auto at = screen.find("prompt>"); at != std::string::npos;
                 at = screen.find("prompt>", at + 1))
                ++count;
            return count >= prompts;
        });
    }

    // The program's process: the shell's child.
    pid_t program() const
    {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.find("(weirs)") == std::string::npos) continue;
            std::istringstream fields(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parent = 0;
            if (fields >> state >> parent && parent == t.pid()) return std::stoi(entry.path().filename());
        }
        return -1;
    }

    // The process is gone, or dead and not yet reaped.
    static bool ended(pid_t pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
    }

    // The screen comes back as it was, and the entry goes on.
    ::testing::AssertionResult screenBackAndTyping()
    {
        if (!t.waitForRow(10, FIRST_RESULT) || !t.waitForRow(11, fullRow(" 12")) || !t.waitForCursor(11, 4))
            return ::testing::AssertionFailure() << "the screen did not come back" << t.screen();
        if (t.row(7) != fullRow(HEADS)) return ::testing::AssertionFailure() << t.screen();
        t.type("3\r10\r3.33\r");
        if (!t.waitForRow(11, " 123.00"))
            return ::testing::AssertionFailure() << "typing does not go on" << t.screen();
        return ::testing::AssertionSuccess();
    }

    PtyTerminal t{shell()};
    int prompts = 0;
};

// Ctrl-Z: the shell gets a usable terminal, and fg brings the screen back
// with the entry in progress.
TEST_F(JobControlShell, SuspendAndResume)
{
    t.sendBytes("\x1a");
    ASSERT_TRUE(t.waitForText("Stopped") && nextPrompt()) << t.screen();
    EXPECT_FALSE(t.altScreen()) << t.screen();
    EXPECT_EQ(t.screen().find("FLOWRATE"), std::string::npos)
        << "fg brings the table back: it is not left" << t.screen();
    EXPECT_TRUE(t.cursorVisible());
    t.type(
        "stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '; echo ok\r");
    EXPECT_TRUE(t.waitForText("icanon echo ok") && nextPrompt()) << t.screen();

    t.type("fg\r");
    EXPECT_TRUE(screenBackAndTyping());
    t.sendBytes("\x03");
    ASSERT_TRUE(t.waitUntil([&] { return !t.altScreen(); }) && nextPrompt()) << t.screen();
    t.type("echo status $?\r");
    EXPECT_TRUE(t.waitForText("status 130")) << t.screen();
}

// A suspended program that is sent a signal ends by it, without having to
// be brought back to the foreground first.
TEST_F(JobControlShell, ASuspendedProgramEndsByTheSignalItIsSent)
{
    const pid_t weirs = program();
    ASSERT_GT(weirs, 0);
    t.sendBytes("\x1a");
    ASSERT_TRUE(t.waitForText("Stopped") && nextPrompt()) << t.screen();
    t.type("kill %1\r");
    ASSERT_TRUE(t.waitUntil([&] { return ended(weirs); })) << "still there, stopped" << t.screen();
    // The shell learns of it in its own time; it says so when asked.
    ASSERT_TRUE(nextPrompt()) << t.screen();
    bool told = false;
    for (int asked = 0; asked < 20 && !told; ++asked) {
        // The shell's answer, not the echo of the command: it works the sum out.
        const std::string answered = "asked " + std::to_string(100 + asked);
        t.type("jobs; echo asked $((100 + " + std::to_string(asked) + "))\r");
        ASSERT_TRUE(t.waitForText(answered)) << t.screen();
        told = t.screen().find("Terminated") != std::string::npos;
    }
    EXPECT_TRUE(told) << t.screen();
    EXPECT_EQ(t.screen().find("FLOWRATE"), std::string::npos) << "nothing written from the background";
}

// Stopped by SIGSTOP, which the program cannot see: once continued in the
// foreground it sets its own modes again and repaints.
TEST_F(JobControlShell, StoppedFromOutsideAndContinued)
{
    const pid_t weirs = program();
    ASSERT_GT(weirs, 0);
    ::kill(weirs, SIGSTOP);
    // The shell writes over the program's screen, which nothing took away.
    ASSERT_TRUE(t.waitUntil([&] {
        const std::string screen = t.screen();
        const auto stopped = screen.find("Stopped");
        return stopped != std::string::npos && screen.find("prompt>", stopped) != std::string::npos;
    })) << t.screen();
    t.type("fg\r");
    EXPECT_TRUE(screenBackAndTyping());
}

TEST(Hangup, TheProgramEndsWhenItsTerminalGoesAway)
{
    struct Case {
        const char* name;
        bool atFooter;
        bool hangupIgnored;
    };
    const Case cases[] = {
        {"in an entry", false, false},
        {"at the footer", true, false},
        {"in an entry, hangup ignored", false, true},
        {"at the footer, hangup ignored", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        if (c.hangupIgnored) options.ignoredSignals = {SIGHUP};
        PtyTerminal t(options);
        ASSERT_TRUE(waitingAt(t, c.atFooter));
        const auto before = t.cpuTime();
        t.hangUp();
        const auto status = t.waitForExit(1000ms);
        ASSERT_TRUE(status) << "still running a second after the hangup";
        // The kernel wakes the reader before it sends SIGHUP, so without
        // the signal ignored either may end the program first.
        const bool byHangupSignal = WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP;
        const bool byLostTerminal = WIFEXITED(*status) && WEXITSTATUS(*status) == 1;
        EXPECT_TRUE(c.hangupIgnored ? byLostTerminal : byHangupSignal || byLostTerminal) << *status;
        EXPECT_LE((t.cpuTime() - before).count(), 50) << "spun on the dead terminal";
    }
}

TEST(Resize, MidEntryKeepsTheScreen)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r12");
    ASSERT_TRUE(t.waitForCursor(11, 4));
    t.resize(30, 100);
    ASSERT_TRUE(t.waitForRow(10, FIRST_RESULT)) << t.screen();
    EXPECT_TRUE(t.waitForRow(11, " 12")) << t.screen();
    EXPECT_TRUE(t.waitForCursor(11, 4)) << t.screen();
    t.type("3");
    EXPECT_TRUE(t.waitForRow(11, " 123")) << t.screen();
}

TEST(Resize, TooSmallShowsANoticeThenTheScreenAgain)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r12");
    ASSERT_TRUE(t.waitForCursor(11, 4));

    t.resize(20, 70);
    ASSERT_TRUE(t.waitForRow(1, "weirs needs a terminal of 80 x 24; this one is 70 x 20")) << t.screen();
    for (int row = 2; row <= 20; ++row) EXPECT_EQ(t.row(row), fullRow("", 70)) << row << t.screen();
    t.type("9");
    EXPECT_TRUE(t.waitForBells(1)) << "keys are refused while too small";

    t.resize(24, 80);
    ASSERT_TRUE(t.waitForRow(10, FIRST_RESULT)) << t.screen();
    EXPECT_TRUE(t.waitForRow(11, fullRow(" 12")))
        << "entry in progress kept, the refused key not taken" << t.screen();
    EXPECT_EQ(t.row(1), fullRow(TITLE_ROW));
    EXPECT_EQ(t.row(7), fullRow(HEADS));
    EXPECT_TRUE(t.waitForCursor(11, 4)) << t.screen();
    t.type("3\r\r\r1\r\r\r");
    EXPECT_TRUE(footerReady(t)) << "the footer fits on 24 rows";
    EXPECT_EQ(t.row(23), fullRow(FOOTER));
}

TEST(Escape, IsAnsweredAtOnce)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(footerReady(t));
    const auto start = std::chrono::steady_clock::now();
    t.type("\x1b");
    ASSERT_TRUE(t.waitForBells(1, 2000ms));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "Escape answered in " << took.count() << " ms\n";
    // The curses default would hold Escape back a whole second.
    EXPECT_LT(took.count(), 500);
}

}  // namespace
