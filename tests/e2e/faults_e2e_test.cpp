// The terminal stays usable whatever happens: the wrong place to run,
// hangup, resizing. (Suspending: job_control_e2e_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// Standard error stays on the terminal in each case, so the message can be read there even with
// output sent to a file.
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
        // exec gives the program the shell's own process, so the status waited for is the
        // program's, and the echo would run only if the shell carried on.
        options.arguments = {"-c", std::string("exec \"$WEIRS\" ") + c.redirection + "; echo never"};
        options.environment = {{"WEIRS", WEIRS_PROGRAM}, {"OUT", out}};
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
        // The two extra bytes are the CR LF the terminal makes of the line end: for "weirs: TERM
        // is not set", 22 characters, 24 bytes must arrive. A single control sequence would break
        // the count.
        EXPECT_EQ(t.bytesReceived(), std::string(c.message).size() + 2) << "nothing but the message";
    }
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
        // Taken once the program is waiting, so start-up work does not count towards the limit
        // below.
        const auto before = t.cpuTime();
        t.hangUp();
        const auto status = t.waitForExit(1000ms);
        ASSERT_TRUE(status) << "still running a second after the hangup";
        // The kernel wakes the reader before it sends SIGHUP, so without
        // the signal ignored either may end the program first.
        const bool byHangupSignal = WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP;
        const bool byLostTerminal = WIFEXITED(*status) && WEXITSTATUS(*status) == 1;
        // With SIGHUP ignored the signal cannot end the program, so it must notice the lost
        // terminal itself and exit with 1.
        EXPECT_TRUE(c.hangupIgnored ? byLostTerminal : byHangupSignal || byLostTerminal) << *status;
        EXPECT_LE((t.cpuTime() - before).count(), 50) << "spun on the dead terminal";
    }
}

TEST(Resize, MidEntryKeepsTheScreen)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    // Completes the first row and leaves 12 unfinished in the second: the leading blank and two
    // digits put the cursor in column 4 of row 11.
    t.type("\r10\r3.33\r1\r12");
    ASSERT_TRUE(t.waitForCursor(11, 4));
    t.resize(30, 100);
    ASSERT_TRUE(t.waitForRow(10, FIRST_RESULT)) << t.screen();
    EXPECT_TRUE(t.waitForRow(11, " 12")) << t.screen();
    EXPECT_TRUE(t.waitForCursor(11, 4)) << t.screen();
    // One more digit shows that the entry itself survived, and not just its picture: it must
    // follow the 12.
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
    // Waiting for the bell also settles the order: the 9 has been refused before the terminal
    // grows again, so it cannot be read later as part of the entry.
    t.type("9");
    EXPECT_TRUE(t.waitForBells(1)) << "keys are refused while too small";

    t.resize(24, 80);
    ASSERT_TRUE(t.waitForRow(10, FIRST_RESULT)) << t.screen();
    EXPECT_TRUE(t.waitForRow(11, fullRow(" 12")))
        << "entry in progress kept, the refused key not taken" << t.screen();
    EXPECT_EQ(t.row(1), fullRow(TITLE_ROW));
    EXPECT_EQ(t.row(7), fullRow(HEADS));
    EXPECT_TRUE(t.waitForCursor(11, 4)) << t.screen();
    // Turns the entry into 123 and goes on to the end of the table, so that the footer is drawn at
    // the smallest size the notice allows.
    t.type("3\r\r\r1\r\r\r");
    EXPECT_TRUE(footerReady(t)) << "the footer fits on 24 rows";
    EXPECT_EQ(t.row(23), fullRow(FOOTER));
}

// Escape also begins the sequences that arrow and function keys send, so a reader may hold it back
// to see whether more follows; this measures that delay.
TEST(Escape, IsAnsweredAtOnce)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(footerReady(t));
    const auto start = std::chrono::steady_clock::now();
    t.type("\x1b");
    // Waits longer than the limit checked below, so a moderately slow answer fails with its time
    // printed and not just as a missing bell.
    ASSERT_TRUE(t.waitForBells(1, 2000ms));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "Escape answered in " << took.count() << " ms\n";
    // The curses default would hold Escape back a whole second.
    EXPECT_LT(took.count(), 500);
}

}  // namespace
