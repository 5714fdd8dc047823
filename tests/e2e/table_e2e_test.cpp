// The weir table as a person sees and types it on a real terminal.
#include <gtest/gtest.h>

#include "testing/pty_terminal.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// Types whole entries into the program on a pseudo-terminal and compares the rows, cursor and bell
// count with exact expected text. The cursor column tells which entry is open: when empty,
// flowrate starts at column 2, length at 15, coefficient at 25 and head at 36. A finished row is
// rewritten as a result line and the cursor drops to column 2 of the next, so tests wait for that
// position before reading the row above. Refused keys show only as bells, which are counted from
// the start of each terminal.
TEST(TableOnTerminal, FirstScreen)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    const std::string expected[] = {
        TITLE_ROW, "", INSTRUCTION, END_INSTRUCTION, "", "", HEADS, UNITS, TABLE_RULE,
    };
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(t.row(row), fullRow(row <= 9 ? expected[row - 1] : "")) << t.screen();
    }
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.bells(), 0);
}

TEST(TableOnTerminal, EachRowIsSolvedAndRewritten)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* line;
    };
    const Case cases[] = {
        {"flowrate", "\r10\r3.33\r1\r", FIRST_RESULT.c_str()},
        {"length", "100\r\r3\r2\r", " 100.00       11.8     3.000      2.00"},
        {"coeff", "100\r20\r\r1.5\r", " 100.00       20.0     2.722      1.50"},
        {"head, not asked for", "1000\r10\r3\r", "1000.00       10.0     3.000     10.36"},
        {"flowrate with coeff missing too", "\r12\r\r2\r", "   0.00       12.0     0.000      2.00"},
        {"no finite length", "10\r\r\r1\r", "  10.00        inf     0.000      1.00"},
        {"negative head", "\r10\r3\r-1\r", "    nan       10.0     3.000     -1.00"},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.type(c.keys);
        EXPECT_TRUE(t.waitForCursor(11, 2, answers.next())) << t.screen();
        EXPECT_EQ(t.row(10), fullRow(c.line)) << t.screen();
        EXPECT_EQ(t.bells(), 0);
        // The table goes on.
        t.type("\r10\r3.33\r1\r");
        EXPECT_TRUE(t.waitForRow(11, FIRST_RESULT, answers.next())) << t.screen();
    }
}

TEST(TableOnTerminal, HeadIsNotOfferedWhenTheOtherThreeAreGiven)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("33.3\r10\r3.33");
    // Column 29 is the coefficient entry's start, 25, plus the four characters of 3.33. The single
    // Return that follows must go straight to row 11, with no stop at the head entry in column 36.
    ASSERT_TRUE(t.waitForCursor(10, 29)) << t.screen();
    t.type("\r");
    ASSERT_TRUE(t.waitForCursor(11, 2)) << t.screen();
    EXPECT_EQ(t.row(10), fullRow(FIRST_RESULT));
}

TEST(TableOnTerminal, EndsOnEmptyFlowrateAndLength)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* row10;
    };
    // A typed 0 ends the table just as an empty entry does, but the row isn't rewritten: the zeros
    // stay where they were typed, at columns 2 and 15.
    const Case cases[] = {
        {"two empty entries", "\r\r", ""},
        {"zero and zero, left visible", "0\r0\r", " 0            0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.type(c.keys);
        ASSERT_TRUE(footerReady(t));
        EXPECT_EQ(t.row(10), fullRow(c.row10));
        EXPECT_EQ(t.row(23), fullRow(FOOTER));
        EXPECT_EQ(t.row(24), fullRow(FOOTER_RULE));
        for (int row = 11; row <= 22; ++row) EXPECT_EQ(t.row(row), fullRow("")) << row;
    }
}

TEST(TableOnTerminal, TenRowsThenTheFooter)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    // All ten rows are sent without waiting in between, so this also relies on keys typed ahead
    // being kept in order. They fill rows 10 to 19, and the footer must come without an empty
    // flowrate and length being entered.
    for (int i = 0; i < 10; ++i) t.type("\r10\r3.33\r1\r");
    ASSERT_TRUE(footerReady(t));
    for (int row = 10; row <= 19; ++row) EXPECT_EQ(t.row(row), fullRow(FIRST_RESULT)) << row << t.screen();
    EXPECT_EQ(t.row(20), fullRow(""));
    EXPECT_EQ(t.row(23), fullRow(FOOTER));
    EXPECT_EQ(t.row(24), fullRow(FOOTER_RULE));
    // No eleventh entry: digits now only beep.
    t.type("5");
    EXPECT_TRUE(t.waitForBells(1)) << t.screen();
    EXPECT_EQ(t.row(20), fullRow(""));
}

TEST(TableOnTerminal, EntryTakesOnlyWhatContinuesANumber)
{
    struct Case {
        const char* name;
        const char* keys;
        int bells;
        const char* row10;
        int cursorColumn;
    };
    const Case cases[] = {
        {"letters and spaces refused", "1a b2", 3, " 12", 4},
        {"second point refused", "1.2.", 1, " 1.2", 5},
        {"backspace takes back",
         "123\x7f\x7f"
         "4",
         0, " 14", 4},
        {"backspace on empty entry", "\x7f", 1, "", 2},
        {"incomplete number refused at Return", "1e\r", 1, " 1e", 4},
        {"out of range refused at Return", "1e999\r", 1, " 1e999", 7},
        {"room of the flowrate entry", "12345678901234", 1, " 1234567890123", 15},
        {"escape refused", "1\x1b", 1, " 1", 3},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.type(c.keys);
        EXPECT_TRUE(t.waitUntil(
            [&] {
                return t.bells() == c.bells && t.row(10) == fullRow(c.row10) && t.cursorRow() == 10 &&
                       t.cursorColumn() == c.cursorColumn;
            },
            answers.next()))
            << t.screen();
    }
}

TEST(TableOnTerminal, FunctionAndCursorKeysAreRefusedInAnEntry)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("1");
    t.key(VTERM_KEY_FUNCTION(1));
    t.key(VTERM_KEY_UP);
    t.key(VTERM_KEY_LEFT);
    t.key(VTERM_KEY_DEL);
    t.type("2\r");
    ASSERT_TRUE(t.waitForCursor(10, 15)) << t.screen();
    ASSERT_TRUE(t.waitForIdle());  // the bells follow the screen's update
    EXPECT_EQ(t.bells(), 4);
    EXPECT_EQ(t.row(10), fullRow(" 12"));
}

TEST(TableOnTerminal, EntryRoomsEndBeforeTheNextColumn)
{
    // Each entry filled to its room, plus one key too many.
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    // Each entry gets one key more than it holds: 13, 10, 11 and 42 characters fit, making four
    // bells in all. The kept digits run together from column 2 to 77, leaving the cursor at 78.
    t.type(std::string(14, '0') + "\r" + std::string(11, '2') + "\r" + std::string(12, '3') + "\r");
    ASSERT_TRUE(t.waitForCursor(10, 36)) << t.screen();
    t.type(std::string(43, '4'));
    ASSERT_TRUE(t.waitForBells(4)) << t.screen();
    EXPECT_EQ(t.row(10), fullRow(" " + std::string(13, '0') + std::string(10, '2') + std::string(11, '3') +
                                 std::string(42, '4')));
    EXPECT_EQ(t.cursorColumn(), 78);
    t.type("\r");
    ASSERT_TRUE(t.waitForCursor(11, 2)) << t.screen();
    // Index 38 is column 39, just past the result line's 38 columns. The head entry reached column
    // 77, so rewriting the row must also blank the 4s beyond the shorter result line.
    EXPECT_EQ(t.row(10).substr(38), std::string(42, ' ')) << "nothing typed survives the result line";
}

}  // namespace
