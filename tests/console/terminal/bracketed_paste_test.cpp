#include "console/terminal/bracketed_paste.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/terminal_database.h"

namespace {

// What bracketedPaste says of terminal type `term`, as the installed
// terminal database has it: its "on" string, or "none".
std::string pasteOn(const std::string& term)
{
    const TerminalEntry entry(term);
    if (!entry.known()) return "not in the terminal database";
    const auto paste = bracketedPaste(term);
    return paste ? std::string(paste->on) : "none";
}

TEST(BracketedPaste, OnWhereTheTerminalHasIt)
{
    struct Row {
        const char* term;
        const char* on;
    };
    const Row rows[] = {
        {"xterm-256color", "\x1b[?2004h"},         // its own BE
        {"tmux-256color", "\x1b[?2004h"},          // its own BE
        {"foot", "\x1b[?2004h"},                   // XT, no BE
        {"rxvt-unicode-256color", "\x1b[?2004h"},  // the family, neither
        {"screen", "\x1b[?2004h"},
        {"screen.xterm-256color", "\x1b[?2004h"},
        {"linux", "none"},
        {"vt100", "none"},
        {"vt220", "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.term);
        EXPECT_EQ(pasteOn(row.term), row.on);
    }
}

}  // namespace
