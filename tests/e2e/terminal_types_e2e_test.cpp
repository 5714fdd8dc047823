// The screen comes out right under the terminal types people use.
#include <gtest/gtest.h>

#include "testing/pty_terminal.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

TEST(TerminalTypes, FirstScreenAndASolvedRow)
{
    struct Case {
        const char* term;
        bool canHideCursor;
    };
    const Case cases[] = {
        {"xterm", true},         {"xterm-256color", true}, {"screen", true},
        {"tmux-256color", true}, {"vt100", false},         {"linux", true},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyTerminal::Options options;
        options.term = c.term;
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        EXPECT_EQ(t.row(1), fullRow(TITLE_ROW));
        EXPECT_EQ(t.row(4), fullRow(END_INSTRUCTION));
        EXPECT_EQ(t.row(7), fullRow(HEADS));
        EXPECT_EQ(t.row(8), fullRow(UNITS));
        EXPECT_TRUE(t.cursorVisible());
        t.type("\r10\r3.33\r1\r");
        EXPECT_TRUE(t.waitForRow(10, fullRow(FIRST_RESULT), answers.next())) << t.screen();
        t.type("1");
        t.key(VTERM_KEY_UP);
        t.type(
            "\x7f"
            "2\r");
        EXPECT_TRUE(t.waitForRow(11, fullRow(" 2"), answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForCursor(11, 15, answers.next())) << t.screen();
        EXPECT_EQ(t.bells(), 1) << "the arrow is refused as one key";
        t.type("\r\r\r\r\r");
        ASSERT_TRUE(t.waitForRow(24, FOOTER_RULE, answers.next())) << t.screen();
        EXPECT_EQ(t.row(23), fullRow(FOOTER));
        if (c.canHideCursor) {
            EXPECT_TRUE(t.waitUntil([&] { return !t.cursorVisible(); }, answers.next())) << t.screen();
        }
        // Where it stays visible, it stays on the program's part of the screen.
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_LE(t.cursorColumn(), 79) << t.screen();
        EXPECT_LE(t.cursorRow(), 24) << t.screen();
    }
}

}  // namespace
