/*
 * Runs the weir table's dialogue against a scripted console and checks the characters on the
 * screen, where each entry was asked and how the table ends. A script holds the user's answers in
 * order; when it is used up the console throws, which is how a test stops a dialogue that would
 * otherwise go on. The request that finds the script empty is still recorded, so counts of entries
 * and key waits include it. The last two tests cover the keys taken once the footer stands.
 */
#include "app/weir_table.h"

#include <gtest/gtest.h>

#include "app/closing_keys.h"
#include "scripted_console.h"
#include "testing/expected_screen.h"

namespace {

using namespace expected_screen;
using Item = ScriptedConsole::Item;
const Key RETURN{Key::Kind::Return};
const Key SPACE{Key::Kind::Space};
const Key OTHER{Key::Kind::Other};

// Fills a text out to a full screen row for comparison with line(). The text may have at most 80
// characters, since the subtraction is unsigned.
std::string padded(std::string text)
{
    return text.append(80 - text.size(), ' ');
}

// Runs the dialogue until the script is used up.
void runScript(ScriptedConsole& console)
{
    EXPECT_THROW(runWeirTable(console), ScriptedConsole::ScriptEnded);
    // The same exception is thrown when the dialogue asks for the wrong kind of item, so an empty
    // script is what shows that every answer was taken.
    EXPECT_TRUE(console.scriptDone());
}

TEST(WeirTable, DrawsTheTableScreen)
{
    // With no answers the dialogue stops at its first entry, leaving the table as first drawn.
    ScriptedConsole console({});
    runScript(console);
    const std::string expected[] = {
        padded(TITLE_ROW), padded(""),    padded(INSTRUCTION), padded(END_INSTRUCTION), padded(""),
        padded(""),        padded(HEADS), padded(UNITS),       padded(TABLE_RULE),
    };
    for (int row = 1; row <= 9; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(console.line(row), expected[row - 1]);
    }
    for (int row = 10; row <= 25; ++row) EXPECT_EQ(console.line(row), padded("")) << row;
    ASSERT_EQ(console.entries.size(), 1u);
    EXPECT_EQ(console.entries[0].row, 10);
    EXPECT_EQ(console.entries[0].column, 2);
    EXPECT_TRUE(console.cursorVisible);
}

TEST(WeirTable, SolvesEachRowAndWritesItsResultLine)
{
    struct Case {
        const char* name;
        std::vector<Item> entries;
        const char* line;
        // Entries the row itself takes, without the first one of the next row.
        int entriesAsked;
    };
    // The finite rows fit flowrate = coeff x length x head^1.5: 3.33 x 10 x 1 = 33.30, and 100 /
    // (20 x 1.5^1.5) = 2.722. An empty or zero entry counts as missing. With two missing the zero
    // goes into the sum, so 10 / (0 x 1) gives inf; a negative head has no real power 1.5 and
    // gives nan.
    const Case cases[] = {
        {"flowrate computed", {"", "10", "3.33", "1"}, "  33.30       10.0     3.330      1.00", 4},
        {"head not offered when the rest is given",
         {"33.3", "10", "3.33"},
         "  33.30       10.0     3.330      1.00",
         3},
        {"length computed", {"100", "", "3", "2"}, " 100.00       11.8     3.000      2.00", 4},
        {"coeff computed", {"100", "20", "0", "1.5"}, " 100.00       20.0     2.722      1.50", 4},
        {"flowrate with another quantity missing",
         {"", "12", "", "2"},
         "   0.00       12.0     0.000      2.00",
         4},
        {"no finite answer", {"10", "", "", "1"}, "  10.00        inf     0.000      1.00", 4},
        {"negative head", {"", "10", "3", "-1"}, "    nan       10.0     3.000     -1.00", 4},
        {"zero flowrate with length goes on",
         {"0", "10", "3.33", "1"},
         "  33.30       10.0     3.330      1.00",
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> script = c.entries;
        ScriptedConsole console(script);
        runScript(console);
        EXPECT_EQ(console.line(10), padded(c.line));
        // One more than the row took: the next row's flowrate was asked for before the script ran
        // out.
        ASSERT_EQ(console.entries.size(), static_cast<std::size_t>(c.entriesAsked) + 1);
        EXPECT_EQ(console.entries.back().row, 11) << "next weir on the next row";
        EXPECT_EQ(console.entries.back().column, 2);
    }
}

// Entries end before the next entry's column; the head where the blanking
// of a solved row ends (column 77), so no typed digit outlives its row.
TEST(WeirTable, EntriesStandAtTheirColumnsWithTheirRoom)
{
    // The zero coeff counts as missing, so the head is asked for too and all four entries are
    // recorded.
    ScriptedConsole console({"", "10", "0"});
    runScript(console);
    ASSERT_EQ(console.entries.size(), 4u);
    const int columns[] = {2, 15, 25, 36};
    // Each column plus its room gives the next column: 2 + 13 = 15, 15 + 10 = 25, 25 + 11 = 36.
    // The head takes columns 36 to 77.
    const int rooms[] = {13, 10, 11, 42};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(console.entries[i].row, 10);
        EXPECT_EQ(console.entries[i].column, columns[i]);
        EXPECT_EQ(console.entries[i].room, rooms[i]);
    }
}

TEST(WeirTable, ResultLineLeavesNothingOfTheEntries)
{
    // The head is 2 + 40 = 42 characters long and fills its room exactly, yet its value is still
    // 1, so the usual result must replace it all.
    ScriptedConsole console({"", "10", "3.33", "1." + std::string(40, '0')});
    runScript(console);
    EXPECT_EQ(console.line(10), padded(FIRST_RESULT));
}

TEST(WeirTable, EndsOnEmptyFlowrateAndLength)
{
    struct Case {
        const char* name;
        std::string flowrate, length;
        const char* row10;
    };
    // Typed zeros end the table as empty entries do, but no result line is written over them: they
    // stay at columns 2 and 15.
    const Case cases[] = {
        {"two empty entries", "", "", ""},
        {"zero and zero stay visible", "0", "0", " 0            0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole console({c.flowrate, c.length});
        runScript(console);
        EXPECT_EQ(console.line(10), padded(c.row10));
        EXPECT_EQ(console.line(23), padded(FOOTER));
        EXPECT_EQ(console.line(24), padded(FOOTER_RULE));
        EXPECT_FALSE(console.cursorVisible);
        // The table has gone on to wait for a closing key, the request that ended the script.
        EXPECT_EQ(console.keyWaits, 1);
    }
}

TEST(WeirTable, TenRowsThenTheFooter)
{
    std::vector<Item> script;
    for (int i = 0; i < 10; ++i)
        for (const char* entry : {"", "10", "3.33", "1"}) script.emplace_back(std::string(entry));
    ScriptedConsole console(script);
    runScript(console);
    for (int row = 10; row <= 19; ++row) EXPECT_EQ(console.line(row), padded(FIRST_RESULT));
    // Ten rows of four entries; an eleventh row would have recorded a 41st before the console
    // threw.
    EXPECT_EQ(console.entries.size(), 40u) << "no entry after the tenth row";
    EXPECT_EQ(console.line(23), padded(FOOTER));
    EXPECT_EQ(console.keyWaits, 1);
}

TEST(ClosingKeys, OtherKeysBeepUntilReturnOrSpace)
{
    // Two empty entries end the first table; 'a', '7' and OTHER each beep, and Return opens a
    // second table, which stops at its third entry.
    ScriptedConsole console({"", "", Key::of('a'), Key::of('7'), OTHER, RETURN, "1", ""});
    runScript(console);
    EXPECT_EQ(console.beeps, 3);
    // One clear by the console's constructor and one for each of the two tables.
    EXPECT_EQ(console.clears, 3) << "Return starts a new table from a cleared screen";
    EXPECT_EQ(console.line(10), padded(" 1"));
    EXPECT_EQ(console.line(23), padded("")) << "nothing of the old table";
    EXPECT_TRUE(console.cursorVisible);
    EXPECT_EQ(console.entries.back().row, 10);
}

TEST(ClosingKeys, SpaceStartsTheMenuProgram)
{
    ScriptedConsole console({Key::of('x'), SPACE});
    // The scripted startProgram throws in place of leaving the process, so the name can be checked
    // and a plain return is a failure.
    try {
        awaitClosingKey(console);
        FAIL() << "awaitClosingKey returned";
    } catch (const ScriptedConsole::ProgramStarted& started) {
        EXPECT_EQ(started.name, "TOSKAV");
    }
    EXPECT_EQ(console.beeps, 1);
    EXPECT_EQ(console.line(23), padded(FOOTER));
    EXPECT_EQ(console.line(24), padded(FOOTER_RULE));
}

}  // namespace
