// The finished table outlives the program's screen: on every way out while
// the terminal is there, it is left on the terminal above what follows,
// once, and the terminal is given back as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "testing/process_table.h"
#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// A table with one solved row and the entry "12" in progress on the next.
::testing::AssertionResult oneRowAndAnEntry(PtyTerminal& t)
{
    if (auto ready = tableReady(t); !ready) return ready;
    t.type("\r10\r3.33\r1\r12");
    if (t.waitForCursor(11, 4)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << t.screen();
}

// The same table finished, its footer waiting.
::testing::AssertionResult oneRowAndTheFooter(PtyTerminal& t, bool cursorHides = true)
{
    if (auto ready = tableReady(t); !ready) return ready;
    t.type("\r10\r3.33\r1\r\r\r");
    return footerReady(t, cursorHides);
}

struct Leaving : ::testing::TestWithParam<TerminalCase> {};

TEST_P(Leaving, TheTableStaysAboveWhatFollows)
{
    struct Case {
        const char* name;
        bool atFooter;
        std::function<void(PtyTerminal&)> leave;
    };
    const Case cases[] = {
        {"Ctrl-C", false, [](PtyTerminal& t) { t.sendBytes("\x03"); }},
        {"Ctrl-\\", false, [](PtyTerminal& t) { t.sendBytes("\x1c"); }},
        {"SIGTERM", false, [](PtyTerminal& t) { t.signal(SIGTERM); }},
        {"SIGUSR1", false, [](PtyTerminal& t) { t.signal(SIGUSR1); }},
        {"Ctrl-C at the footer", true, [](PtyTerminal& t) { t.sendBytes("\x03"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t(optionsFor(GetParam()));
        ASSERT_TRUE(c.atFooter ? oneRowAndTheFooter(t, GetParam().hidesCursor) : oneRowAndAnEntry(t));
        c.leave(t);
        ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
        EXPECT_TRUE(terminalGivenBack(t));
        const std::string screen = t.screen();
        EXPECT_EQ(occurrences(screen, HEADS), 1) << "the table once" << screen;
        EXPECT_NE(screen.find(FIRST_RESULT), std::string::npos) << screen;
        // What follows starts on a fresh line right below the table: on 24
        // rows, below the footer rule on the last row.
        const int below = t.cursorRow();
        EXPECT_EQ(t.cursorColumn(), 1) << screen;
        EXPECT_EQ(t.row(below), fullRow("")) << "the cursor is left on the table" << screen;
        ASSERT_GT(below, 1) << screen;
        EXPECT_EQ(t.row(below - 1), fullRow(c.atFooter ? FOOTER_RULE : " 12"))
            << "the table's last row, as it last stood" << screen;
        EXPECT_EQ(t.row(below - 2), fullRow(c.atFooter ? FOOTER : FIRST_RESULT)) << screen;
    }
}

// Another program hid the cursor and set reverse video: leaving puts both
// right, also where no alternate screen takes them away with it. (A
// terminal type that cannot show the cursor again cannot hide it either.)
TEST_P(Leaving, TheCursorIsShownAndTheTextPlainWhateverOthersSet)
{
    PtyTerminal t(optionsFor(GetParam()));
    ASSERT_TRUE(oneRowAndAnEntry(t));
    const bool hides = GetParam().hidesCursor;
    t.writeFromOutside(hides ? "\x1b[7m\x1b[?25l" : "\x1b[7m");
    ASSERT_TRUE(t.waitUntil([&] { return t.cursorVisible() != hides && !t.penPlain(); }));
    t.sendBytes("\x03");
    ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
    EXPECT_TRUE(terminalGivenBack(t));
    for (int row = 1; row <= 11; ++row) EXPECT_TRUE(t.plainRow(row)) << "row " << row << t.screen();
}

TEST_P(Leaving, ATooSmallTerminalIsLeftTheTableNotTheNotice)
{
    PtyTerminal t(optionsFor(GetParam()));
    ASSERT_TRUE(oneRowAndAnEntry(t));
    t.resize(20, 70);
    ASSERT_TRUE(t.waitForRow(1, "weirs needs a terminal")) << t.screen();
    t.sendBytes("\x03");
    ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
    EXPECT_TRUE(terminalGivenBack(t));
    EXPECT_EQ(t.screen().find("weirs needs"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find(FIRST_RESULT), std::string::npos) << t.screen();
    EXPECT_EQ(occurrences(t.screen(), HEADS), 1) << t.screen();
}

INSTANTIATE_TEST_SUITE_P(On, Leaving, ::testing::ValuesIn(TERMINAL_CASES), terminalCaseName);

TEST(LeavingTheMenu, TheTableStaysAboveTheMessageWhenTheMenuProgramIsMissing)
{
    TempDirectory emptySuite;
    PtyTerminal t(withSuiteOnPath(emptySuite.path()));
    ASSERT_TRUE(oneRowAndTheFooter(t));
    t.type(" ");
    ASSERT_TRUE(t.waitForExit()) << t.screen();
    EXPECT_FALSE(t.altScreen());
    // The message's line end scrolls the screen by one row.
    EXPECT_EQ(t.row(6), fullRow(HEADS)) << t.screen();
    EXPECT_EQ(t.row(9), fullRow(FIRST_RESULT)) << t.screen();
    EXPECT_EQ(t.row(22), fullRow(FOOTER)) << t.screen();
    EXPECT_EQ(t.row(23), fullRow(FOOTER_RULE)) << t.screen();
    EXPECT_TRUE(t.waitForRow(24, "weirs: cannot start the menu program TOSKAV: No such file or directory"))
        << t.screen();
    EXPECT_EQ(occurrences(t.screen(), HEADS), 1) << t.screen();
    EXPECT_TRUE(terminalGivenBack(t));
}

TEST(LeavingTheMenu, TheTableStaysAboveTheMenuProgramsFirstScreen)
{
    TempDirectory suite;
    suite.writeScript("TOSKAV", "echo menu running\nsleep 5\n");
    PtyTerminal t(withSuiteOnPath(suite.path()));
    ASSERT_TRUE(oneRowAndTheFooter(t));
    t.type(" ");
    ASSERT_TRUE(t.waitForRow(24, "menu running")) << t.screen();
    EXPECT_EQ(t.row(9), fullRow(FIRST_RESULT)) << t.screen();
    EXPECT_EQ(t.row(23), fullRow(FOOTER_RULE)) << t.screen();
    EXPECT_TRUE(terminalGivenBack(t)) << "the menu program gets the terminal as it was found";
}

// Keys typed for weirs and never read go with it: the shell after it does
// not run them. Typed while the program is stopped, with the signal that
// ends it waiting, so that it reads none of them.
TEST(LeavingTypedAhead, KeysNotReadAreDiscarded)
{
    for (const int signal : {SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        PtyTerminal t(underShC("\"$WEIRS\"; read line; echo \"got [$line]\""));
        ASSERT_TRUE(oneRowAndAnEntry(t));
        const auto weirs = processesNamed("weirs", t.pid());
        ASSERT_EQ(weirs.size(), 1u);
        ::kill(weirs[0].pid, SIGSTOP);
        ASSERT_TRUE(t.waitUntil([&] {
            const auto info = processInfo(weirs[0].pid);
            return info && info->state == 'T';
        }));
        t.type("echo typed ahead\r");
        ::kill(weirs[0].pid, signal);
        ::kill(weirs[0].pid, SIGCONT);
        ASSERT_TRUE(t.waitUntil([&] { return processEnded(weirs[0].pid); })) << t.screen();
        // The shell still holds the terminal open: what weirs wrote last may
        // still be on its way.
        t.waitUntil([&] { return static_cast<bool>(terminalGivenBack(t)); }, 2000ms);
        EXPECT_TRUE(terminalGivenBack(t));
        t.type("typed after\r");
        ASSERT_TRUE(t.waitForText("typed after]")) << t.screen();
        EXPECT_NE(t.screen().find("got [typed after]"), std::string::npos)
            << "typed ahead for weirs reached the shell" << t.screen();
    }
}

// With no controlling terminal (started by setsid, say) the terminal is
// still the program's to give back: there is no foreground to lose it to.
TEST(LeavingWithoutAControllingTerminal, TheTerminalIsGivenBack)
{
    struct Case {
        const char* name;
        bool atFooter;
        std::function<void(PtyTerminal&)> leave;
    };
    TempDirectory emptySuite;
    const Case cases[] = {
        {"SIGTERM in an entry", false, [](PtyTerminal& t) { t.signal(SIGTERM); }},
        {"Space at the footer, no menu program", true, [](PtyTerminal& t) { t.type(" "); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options = withSuiteOnPath(emptySuite.path());
        options.controllingTerminal = false;
        PtyTerminal t(options);
        ASSERT_TRUE(c.atFooter ? oneRowAndTheFooter(t) : oneRowAndAnEntry(t));
        c.leave(t);
        ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
        EXPECT_TRUE(terminalGivenBack(t));
        EXPECT_NE(t.screen().find(FIRST_RESULT), std::string::npos) << "the table is left" << t.screen();
    }
}

}  // namespace
