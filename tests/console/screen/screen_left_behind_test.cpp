#include "console/screen/screen_left_behind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row as the screen holds it: 80 characters, blanks after the text.
std::string screenRow(const std::string& text)
{
    return text + std::string(80 - text.size(), ' ');
}

// The screen written out as plain text keeps each row to its text, so that
// on a terminal narrower than the screen no row wraps onto the next.
TEST(ScreenLeftBehind, EachRowIsItsTextAlone)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* text;
    };
    const Case cases[] = {
        {"blanks after the text dropped",
         {screenRow("                                     WEIRS"), screenRow("FLOWRATE     LENGTH")},
         "                                     WEIRS\nFLOWRATE     LENGTH\n"},
        {"a blank row between kept, as an empty line",
         {screenRow("a"), screenRow(""), screenRow(" b")},
         "a\n\n b\n"},
        {"blank rows after the last text dropped", {screenRow("a"), screenRow(""), screenRow("")}, "a\n"},
        {"nothing but blanks", {screenRow(""), screenRow("")}, ""},
    };
    for (const bool tooSmall : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tooSmall ? ", the size notice shown" : ", alternate screen"));
            const LeftBehind left = leftBehind(c.rows, {!tooSmall, tooSmall, 24});
            EXPECT_EQ(left.text, c.text);
            EXPECT_FALSE(left.lineFeed);
        }
    }
}

// Before the terminal is given back, the cursor goes below the table (where
// a terminal ignores the alternate screen, what follows still starts on a
// fresh line), or, under the notice, to the bottom row, whose text then
// scrolls the notice away; past the bottom, a line feed makes the room.
TEST(ScreenLeftBehind, TheCursorGoesBelowTheTableFirst)
{
    struct Case {
        const char* name;
        int tableRows;
        Leaving leaving;
        int cursorRow;
        bool lineFeed;
        bool text;
    };
    const Case cases[] = {
        {"alternate screen", 11, {true, false, 24}, 11, false, true},
        {"alternate screen, a table to the bottom row", 24, {true, false, 24}, 23, true, true},
        {"no alternate screen", 11, {false, false, 25}, 11, false, false},
        {"no alternate screen, the footer on the last row", 24, {false, false, 24}, 23, true, false},
        {"the notice, no alternate screen", 11, {false, true, 20}, 19, false, true},
        {"the notice, alternate screen", 11, {true, true, 20}, 19, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows(24, screenRow(""));
        for (int row = 0; row < c.tableRows; ++row) rows[static_cast<std::size_t>(row)] = screenRow("x");
        const LeftBehind left = leftBehind(rows, c.leaving);
        EXPECT_EQ(left.cursorRow, c.cursorRow);
        EXPECT_EQ(left.lineFeed, c.lineFeed);
        EXPECT_EQ(left.text.empty(), !c.text);
    }
}

}  // namespace
