// The terminal's size is its own: a resize keeps the screen, and one too
// small shows a notice of the size needed until it is large enough again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "testing/pty_terminal.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

TEST(Resize, MidEntryKeepsTheScreen)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r12");
    ASSERT_TRUE(t.waitForCursor(11, 4));
    t.resize(30, 100);
    WaitBudget answers(5s, ANSWER);
    ASSERT_TRUE(t.waitForRow(10, FIRST_RESULT, answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForRow(11, " 12", answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForCursor(11, 4, answers.next())) << t.screen();
    t.type("3");
    EXPECT_TRUE(t.waitForRow(11, " 123", answers.next())) << t.screen();
}

TEST(Resize, TooSmallShowsANoticeThenTheScreenAgain)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r12");
    ASSERT_TRUE(t.waitForCursor(11, 4));

    t.resize(20, 70);
    WaitBudget answers(5s, ANSWER);
    ASSERT_TRUE(t.waitForRow(1, "weirs needs a terminal of 80 x 24; this one is 70 x 20", answers.next()))
        << t.screen();
    for (int row = 2; row <= 20; ++row) EXPECT_EQ(t.row(row), fullRow("", 70)) << row << t.screen();
    t.type("9");
    EXPECT_TRUE(t.waitForBells(1, answers.next())) << "keys are refused while too small";

    t.resize(24, 80);
    ASSERT_TRUE(t.waitForRow(10, FIRST_RESULT, answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForRow(11, fullRow(" 12"), answers.next()))
        << "entry in progress kept, the refused key not taken" << t.screen();
    EXPECT_EQ(t.row(1), fullRow(TITLE_ROW));
    EXPECT_EQ(t.row(7), fullRow(HEADS));
    EXPECT_TRUE(t.waitForCursor(11, 4, answers.next())) << t.screen();
    t.type("3\r\r\r1\r\r\r");
    EXPECT_TRUE(footerReady(t, true, answers.next())) << "the footer fits on 24 rows";
    EXPECT_EQ(t.row(23), fullRow(FOOTER));
}

// On a narrow terminal the notice takes as many lines as it needs, never
// its last column, and nothing else is written.
TEST(Resize, TheNoticeFitsANarrowTerminal)
{
    struct Case {
        const char* name;
        int rows, columns;
        const std::vector<std::string>& notice;
    };
    const Case cases[] = {
        {"40 x 20", 20, 40, SIZE_NOTICE_40x20},
        {"20 x 10", 10, 20, SIZE_NOTICE_20x10},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.type("\r10\r3.33\r1\r");
        ASSERT_TRUE(t.waitForCursor(11, 2, answers.next()));

        t.resize(c.rows, c.columns);
        const int last = static_cast<int>(c.notice.size());
        ASSERT_TRUE(t.waitForRow(last, fullRow(c.notice.back(), c.columns), answers.next())) << t.screen();
        for (int row = 1; row <= c.rows; ++row) {
            const std::string text = row <= last ? c.notice[row - 1] : "";
            EXPECT_EQ(t.row(row), fullRow(text, c.columns)) << "row " << row << t.screen();
        }
        t.type("9");
        EXPECT_TRUE(t.waitForBells(1, answers.next())) << "keys are refused while the notice shows";

        t.resize(25, 80);
        EXPECT_TRUE(t.waitForRow(10, fullRow(FIRST_RESULT), answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForCursor(11, 2, answers.next())) << "the refused key not taken" << t.screen();
    }
}

TEST(TerminalSize, IsTheTerminalsOwnWhateverTheEnvironmentSays)
{
    struct Case {
        const char* name;
        int rows, columns;
        const char* lines;
        const char* cols;
        bool notice;
    };
    const Case cases[] = {
        {"a large size exported in a small window", 20, 70, "25", "80", true},
        {"a small size exported in a large window", 25, 80, "10", "40", false},
    };
    WaitBudget starts(5s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        options.rows = c.rows;
        options.columns = c.columns;
        options.environment = {{"LINES", c.lines}, {"COLUMNS", c.cols}};
        PtyTerminal t(options);
        if (c.notice)
            EXPECT_TRUE(
                t.waitForRow(1, "weirs needs a terminal of 80 x 24; this one is 70 x 20", starts.next()))
                << t.screen();
        else
            EXPECT_TRUE(tableReady(t, starts.next()));
    }
}

// A line that reports no size (a serial line says 0 x 0) has the size its
// entry gives (80 x 24 for these): the table, not a notice of a terminal
// too small, whatever LINES and COLUMNS say.
TEST(Resize, ATerminalThatReportsNoSizeHasItsEntrysSize)
{
    for (const char* term : {"xterm-256color", "vt100"}) {
        SCOPED_TRACE(term);
        PtyTerminal::Options options;
        options.term = term;
        options.reportsSize = false;
        options.environment = {{"LINES", "10"}, {"COLUMNS", "40"}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        t.type("5");
        EXPECT_TRUE(t.waitForRow(10, fullRow(" 5"))) << t.screen();
    }
}

}  // namespace
