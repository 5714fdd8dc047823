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
            EXPECT_FALSE(left.cursorRow);
            EXPECT_FALSE(left.lineFeed);
            // Without an alternate screen, the notice is scrolled away from the bottom row.
            EXPECT_EQ(left.startRow, tooSmall ? std::optional<int>(23) : std::nullopt);
        }
    }
}

}  // namespace
