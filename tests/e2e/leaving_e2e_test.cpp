// The finished table outlives the program's screen: on every way out while
// the terminal is there, it is left on the terminal above what follows,
// once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A table with one solved row and the entry "12" in progress on the next.
::testing::AssertionResult oneRowAndAnEntry(PtyTerminal& t)
{
    if (auto ready = tableReady(t); !ready) return ready;
    t.type("\r10\r3.33\r1\r12");
    if (t.waitForCursor(11, 4)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << t.screen();
}

TEST(Leaving, TheTableStaysAboveWhatFollows)
{
    struct Case {
        const char* name;
        const char* term;
        std::function<void(PtyTerminal&)> leave;
    };
    const Case cases[] = {
        {"Ctrl-C", "xterm-256color", [](PtyTerminal& t) { t.sendBytes("\x03"); }},
        {"Ctrl-\\", "xterm-256color", [](PtyTerminal& t) { t.sendBytes("\x1c"); }},
        {"SIGTERM", "xterm-256color", [](PtyTerminal& t) { t.signal(SIGTERM); }},
        {"SIGUSR1", "tmux-256color", [](PtyTerminal& t) { t.signal(SIGUSR1); }},
        {"Ctrl-C, no alternate screen", "vt100", [](PtyTerminal& t) { t.sendBytes("\x03"); }},
        {"SIGTERM, no alternate screen", "linux", [](PtyTerminal& t) { t.signal(SIGTERM); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        options.term = c.term;
        PtyTerminal t(options);
        ASSERT_TRUE(oneRowAndAnEntry(t));
        c.leave(t);
        ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
        ASSERT_FALSE(t.altScreen());
        EXPECT_EQ(t.row(1), fullRow(TITLE_ROW)) << t.screen();
        EXPECT_EQ(t.row(7), fullRow(HEADS)) << t.screen();
        EXPECT_EQ(t.row(10), fullRow(FIRST_RESULT)) << t.screen();
        EXPECT_EQ(t.row(11), fullRow(" 12")) << "the screen as it last stood" << t.screen();
        EXPECT_EQ(occurrences(t.screen(), HEADS), 1) << "the table once" << t.screen();
        EXPECT_EQ(t.cursorRow(), 12) << "what follows goes below the table" << t.screen();
        EXPECT_EQ(t.cursorColumn(), 1);
    }
}

TEST(Leaving, TheTableStaysAboveTheMessageWhenTheMenuProgramIsMissing)
{
    TempDirectory emptySuite;
    PtyTerminal t(withSuiteOnPath(emptySuite.path()));
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r\r\r");
    ASSERT_TRUE(footerReady(t));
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
}

TEST(Leaving, TheTableStaysAboveTheMenuProgramsFirstScreen)
{
    TempDirectory suite;
    suite.writeScript("TOSKAV", "echo menu running\nsleep 5\n");
    PtyTerminal t(withSuiteOnPath(suite.path()));
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r\r\r");
    ASSERT_TRUE(footerReady(t));
    t.type(" ");
    ASSERT_TRUE(t.waitForRow(24, "menu running")) << t.screen();
    EXPECT_EQ(t.row(9), fullRow(FIRST_RESULT)) << t.screen();
    EXPECT_EQ(t.row(23), fullRow(FOOTER_RULE)) << t.screen();
}

TEST(Leaving, TheCursorIsShownAndTheTextPlainWhateverOthersSet)
{
    PtyTerminal t;
    ASSERT_TRUE(oneRowAndAnEntry(t));
    t.writeFromOutside("\x1b[7m\x1b[?25l");
    ASSERT_TRUE(t.waitUntil([&] { return !t.cursorVisible(); }));
    t.sendBytes("\x03");
    ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
    EXPECT_TRUE(terminalRestored(t));
    for (int row = 1; row <= 11; ++row) EXPECT_TRUE(t.plainRow(row)) << "row " << row << t.screen();
}

TEST(Leaving, ATooSmallTerminalIsLeftTheTableNotTheNotice)
{
    PtyTerminal t;
    ASSERT_TRUE(oneRowAndAnEntry(t));
    t.resize(20, 70);
    ASSERT_TRUE(t.waitForRow(1, "weirs needs a terminal")) << t.screen();
    t.sendBytes("\x03");
    ASSERT_TRUE(t.waitForExit(2000ms)) << t.screen();
    EXPECT_EQ(t.screen().find("weirs needs"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find(FIRST_RESULT), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find(HEADS), std::string::npos) << t.screen();
}

}  // namespace
