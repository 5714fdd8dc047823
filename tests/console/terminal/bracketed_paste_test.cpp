#include "console/terminal/bracketed_paste.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// What bracketedPaste says of terminal type `term`, as the installed
// terminal database has it: its "on" string, or "none".
std::string pasteOn(const std::string& term)
{
    const int nowhere = open("/dev/null", O_WRONLY);
    int status = 0;
    set_curterm(nullptr);
    const bool known = setupterm(term.c_str(), nowhere, &status) == OK;
    close(nowhere);
    if (!known) return "not in the terminal database";
    const auto paste = bracketedPaste(term);
    const std::string on = paste ? std::string(paste->on) : "none";
    del_curterm(cur_term);
    return on;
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
