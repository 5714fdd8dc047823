// Thousands of random keys, as a cat on the keyboard would type them: the
// program stays alive, keeps to its part of the screen, and every result
// line it writes keeps the template's layout.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

using namespace weirs_screen;

// One random key, sent as the terminal sends it. Weighted toward what makes
// numbers and ends entries, so that many rows get solved.
void sendRandomKey(PtyTerminal& t, std::mt19937& random)
{
    static const int SPECIAL_KEYS[] = {VTERM_KEY_UP,          VTERM_KEY_DOWN,        VTERM_KEY_LEFT,
                                       VTERM_KEY_RIGHT,       VTERM_KEY_HOME,        VTERM_KEY_END,
                                       VTERM_KEY_DEL,         VTERM_KEY_INS,         VTERM_KEY_PAGEUP,
                                       VTERM_KEY_FUNCTION(1), VTERM_KEY_FUNCTION(5), VTERM_KEY_FUNCTION(12)};
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const auto pick = [&](std::string_view from) {
        return std::string(1, from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)]);
    };
    if (roll < 38) {
        t.type(pick("0123456789"));
    } else if (roll < 46) {
        t.type(pick("..--+"));
    } else if (roll < 48) {
        t.type(pick("eE"));
    } else if (roll < 70) {
        t.type("\r");
    } else if (roll < 78) {
        t.type("\x7f");
    } else if (roll < 80) {
        t.type(std::string(14, '\x7f'));  // clearing the whole entry, as a person would
    } else if (roll < 86) {
        t.type(pick("abcxyzQ!@#,;/~"));
    } else if (roll < 92) {
        t.key(
            SPECIAL_KEYS[std::uniform_int_distribution<std::size_t>(0, std::size(SPECIAL_KEYS) - 1)(random)]);
    } else if (roll < 95) {
        t.type("\x1b");
    } else if (roll < 98) {
        t.type(" ");
    } else {
        t.sendBytes("\t");
    }
}

// A result line: the fields of the template, right-aligned, with the gaps
// blank, and nothing after column 38.
::testing::AssertionResult isResultLine(const std::string& row)
{
    struct Span {
        std::size_t first, width;
    };
    const Span fields[] = {{0, 7}, {10, 8}, {23, 5}, {31, 7}};
    const Span gaps[] = {{7, 3}, {18, 5}, {28, 3}, {38, 42}};
    for (const auto& g : gaps) {
        if (row.substr(g.first, g.width) != std::string(g.width, ' '))
            return ::testing::AssertionFailure()
                   << "not blank at column " << g.first + 1 << ": [" << row << "]";
    }
    for (const auto& f : fields) {
        const std::string field = row.substr(f.first, f.width);
        if (field.back() == ' ' || field.find(' ', field.find_first_not_of(' ')) != std::string::npos)
            return ::testing::AssertionFailure()
                   << "field at column " << f.first + 1 << " not aligned: [" << row << "]";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult screenIsSound(const PtyTerminal& t)
{
    if (t.row(25) != fullRow("")) return ::testing::AssertionFailure() << "row 25 written" << t.screen();
    for (int row = 1; row <= 24; ++row) {
        if (t.row(row)[79] != ' ') return ::testing::AssertionFailure() << "column 80 written" << t.screen();
    }
    // In an entry, the rows above it are the result lines of this table.
    if (t.cursorVisible() && t.cursorRow() >= 10 && t.cursorRow() <= 19) {
        for (int row = 10; row < t.cursorRow(); ++row) {
            auto result = isResultLine(t.row(row));
            if (!result) return result << t.screen();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(RandomKeys, TheProgramSurvivesAndKeepsItsLayout)
{
    constexpr int KEYS_PER_SEED = 1000;
    constexpr int BURST = 40;
    TempDirectory suite;
    suite.writeScript("TOSKAV", "echo menu running\nexec cat >/dev/null\n");
    int resultRowsSeen = 0;
    int menuStarts = 0;
    for (const unsigned seed : {11u, 22u, 33u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto t = std::make_unique<PtyTerminal>(withSuiteOnPath(suite.path()));
        ASSERT_TRUE(tableReady(*t));
        for (int sent = 0; sent < KEYS_PER_SEED; sent += BURST) {
            for (int i = 0; i < BURST; ++i) sendRandomKey(*t, random);
            ASSERT_TRUE(t->waitForIdle()) << "did not settle" << t->screen();
            if (t->screen().find("menu running") != std::string::npos) {
                // Space at the footer left for the menu program, as it should:
                // go on with a fresh start.
                ++menuStarts;
                t = std::make_unique<PtyTerminal>(withSuiteOnPath(suite.path()));
                ASSERT_TRUE(tableReady(*t));
                continue;
            }
            ASSERT_FALSE(t->exited()) << "the program ended" << t->screen();
            ASSERT_TRUE(screenIsSound(*t));
            if (std::getenv("SHOW_SCREENS")) std::cout << t->screen();
            if (t->cursorVisible()) resultRowsSeen += std::max(0, std::min(t->cursorRow(), 20) - 10);
        }
    }
    std::cout << resultRowsSeen << " result rows checked, " << menuStarts << " menu starts\n";
    EXPECT_GT(resultRowsSeen, 20) << "the keys solved too few rows to show anything";
}

}  // namespace
