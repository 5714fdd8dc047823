#include "console/screen/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SizeNotice, FitsTheTerminalItIsOn)
{
    // The room is the terminal's size less its last column, as the screen
    // gives it.
    struct Case {
        const char* name;
        TerminalSize present;
        TerminalSize room;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one line where it fits",
         {70, 20},
         {69, 20},
         {"weirs needs a terminal of 80 x 24; this one is 70 x 20"}},
        {"40 columns: the size there is on a second line",
         {40, 20},
         {39, 20},
         {"weirs needs a terminal of 80 x 24; this", "one is 40 x 20"}},
        {"20 columns",
         {20, 10},
         {19, 10},
         {"weirs needs a", "terminal of", "80 x 24; this one", "is 20 x 10"}},
        {"a size is never broken",
         {13, 10},
         {12, 10},
         {"weirs needs", "a terminal", "of 80 x 24;", "this one is", "13 x 10"}},
        {"too few rows for the sentence: the short form", {40, 1}, {39, 1}, {"80 x 24 needed, 40 x 1 here"}},
        {"too little even for that: as much as fits", {10, 3}, {9, 3}, {"80 x 24", "needed,", "10 x 3"}},
        {"no room at all", {1, 1}, {0, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeNotice({80, 24}, c.present, c.room), c.lines);
    }
}

}  // namespace
