/*
 * Feeds byte strings, as a program would write them to a terminal, to TerminalModeTracker and
 * checks what they leave switched on. The tracker keeps its state from one feed to the next;
 * modesAfter does the same for a single string. The resulting modes go to modeLeftOn together with
 * the number of rows, which decides whether a scrolling region counts as left over. Attributes and
 * the count of full clears are checked directly.
 */
#include "testing/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    // All pieces go to the same tracker, so a sequence begun in one piece can end in the next:
    // "\x1b[?10" and "49h" together make mode 1049.
    std::vector<std::string> feeds;  // written in these pieces
    std::string left;                // what modeLeftOn says on 25 rows, in part; empty: nothing
};

TEST(TerminalModes, WhatTheBytesLeaveOn)
{
    // Where several modes are left on, the case looks for just one of them. CAN (0x18) drops the
    // sequence it interrupts, so the h after it is ordinary text, and what stands between ESC ]
    // and BEL is a title, not a mode. The full reset is written in two literals because c is a hex
    // digit and would join the escape.
    const Case cases[] = {
        {"nothing written", {}, ""},
        {"text only", {"FLOWRATE (CFS)\r\n"}, ""},
        {"xterm's smcup and smkx", {"\x1b[?1049h\x1b[22;0;0t\x1b[?1h\x1b="}, "alternate screen"},
        {"and their undo",
         {"\x1b[?1049h\x1b[22;0;0t\x1b[?1h\x1b=", "\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t"},
         ""},
        {"the old alternate screen", {"\x1b[?47h"}, "alternate screen"},
        {"keypad transmit alone", {"\x1b="}, "keypad transmit"},
        {"keypad transmit left by its private mode", {"\x1b[?66h"}, "keypad transmit"},
        {"cursor keys in application mode", {"\x1b[?1h"}, "cursor keys"},
        {"rmkx without rmcup", {"\x1b[?1049h\x1b[?1h\x1b=", "\x1b[?1l\x1b>"}, "alternate screen"},
        {"the cursor hidden", {"\x1b[?25l"}, "cursor is left hidden"},
        {"xterm's cnorm", {"\x1b[?25l", "\x1b[?12l\x1b[?25h"}, ""},
        {"linux's cnorm", {"\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c"}, ""},
        {"several modes in one sequence", {"\x1b[?1049;2004h"}, "alternate screen"},
        {"bracketed paste", {"\x1b[?2004h"}, "bracketed paste"},
        {"a sequence split between writes", {"\x1b[?10", "49h"}, "alternate screen"},
        {"a sequence cancelled", {"\x1b[?1049\x18h"}, ""},
        {"a mode's number inside a title", {"\x1b]0;[?1049h\x07"}, ""},
        {"a full reset",
         {"\x1b[?1049h\x1b=\x1b[7m\x1b[?25l\x1b[2;10r",
          "\x1b"
          "c"},
         ""},
        {"the soft reset", {"\x1b=\x1b[?1h\x1b[?25l\x1b[1m", "\x1b[!p"}, ""},
        {"SO without SI", {"\x0e"}, "G1"},
        {"linux's sgr0 shifts back", {"\x0e\x1b[7m", "\x1b[m\x0f"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalModeTracker tracker;
        for (const auto& piece : c.feeds) tracker.feed(piece);
        const std::string left = modeLeftOn(tracker.modes(), 25);
        // Nothing left on needs a comparison of its own: find gives 0 for an empty search text, so
        // the other branch would pass whatever was reported.
        if (c.left.empty())
            EXPECT_EQ(left, "");
        else
            EXPECT_NE(left.find(c.left), std::string::npos) << left;
    }
}

TEST(TerminalModes, TheLastSgrDecides)
{
    struct Attributes {
        const char* bytes;
        const char* on;
    };
    // Attributes add up until something clears them: an SGR without numbers counts as 0 and clears
    // all, 22 ends both bold and faint, and 39 resets the foreground alone, so the 44 before it
    // still shows.
    const Attributes cases[] = {
        {"\x1b[1;7m", "bold reverse"},
        {"\x1b[1;7m\x1b(B\x1b[m", ""},
        {"\x1b[7m\x1b[0m", ""},
        {"\x1b[7m\x1b[27m", ""},
        {"\x1b[1;2m\x1b[22m", ""},
        {"\x1b[4:3m", "underline"},
        // The numbers of an extended colour are no attributes of their own.
        {"\x1b[38;5;7m", "foreground colour"},
        {"\x1b[48;2;1;7;4m", "background colour"},
        {"\x1b[31;44m\x1b[39m", "background colour"},
        {"\x1b[7m\x1b[?0m", "reverse"},  // a private sequence, no SGR
    };
    for (const auto& c : cases) {
        // Skips the leading ESC, so that a failure message does not send the sequence to the
        // developer's terminal.
        SCOPED_TRACE(c.bytes + 1);
        EXPECT_EQ(modesAfter(c.bytes).attributes, c.on);
    }
}

TEST(TerminalModes, AScrollingRegionLessThanTheScreen)
{
    struct Region {
        const char* bytes;
        int rows;
        bool left;
    };
    // The same 1;24 is a leftover on 25 rows and the whole screen on 24. A missing top means row
    // 1, so ";20" is rows 1 to 20 and still too short for 25.
    const Region cases[] = {
        {"\x1b[1;24r", 25, true},        {"\x1b[1;24r", 24, false}, {"\x1b[2;25r", 25, true},
        {"\x1b[5;10r\x1b[r", 25, false}, {"\x1b[1;25r", 25, false}, {"\x1b[;20r", 25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes + 1) + " on " + std::to_string(c.rows) + " rows");
        EXPECT_EQ(modeLeftOn(modesAfter(c.bytes), c.rows).empty(), !c.left);
    }
}

TEST(TerminalModes, FullClearsAreCounted)
{
    struct Clears {
        const char* bytes;
        int count;
    };
    // Erasing from the cursor down counts only with the cursor at the top left: the x printed
    // after ESC [H moves it on one column, so the J that follows no longer clears everything.
    const Clears cases[] = {
        {"\x1b[H\x1b[2J", 1},                                                         // xterm's clear
        {"\x1b[H\x1b[J", 1},                                                          // linux's
        {"\x1b[1;1H\x1b[0J", 1}, {"\x1b[2J\x1b[H\x1b[J", 2}, {"\x1b[5;1H\x1b[J", 0},  // the lower part only
        {"\x1b[Hx\x1b[J", 0},    {"\x1b[H\x1b[K", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes + 1);
        TerminalModeTracker tracker;
        tracker.feed(c.bytes);
        EXPECT_EQ(tracker.fullClears(), c.count);
    }
}

}  // namespace
