#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "testing/expected_screen.h"
#include "testing/pty_terminal.h"

// What the program shows, as a person reads it off the terminal.
namespace weirs_screen {

using namespace expected_screen;

// `text` padded with spaces to the full 80 columns of a row.
inline std::string fullRow(std::string text, std::size_t width = 80)
{
    return text.append(width - text.size(), ' ');
}

// Options that put `directory` (where a test keeps its stand-in menu
// program) first on PATH.
inline PtyTerminal::Options withSuiteOnPath(const std::string& directory)
{
    PtyTerminal::Options options;
    options.environment = {{"PATH", directory + ":/usr/bin:/bin"}};
    return options;
}

// Waits for the table screen to be complete, the cursor on the first entry.
inline ::testing::AssertionResult tableReady(PtyTerminal& t)
{
    if (t.waitForRow(9, TABLE_RULE) && t.waitForCursor(10, 2)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no table screen" << t.screen();
}

// Waits for the footer of a finished table.
inline ::testing::AssertionResult footerReady(PtyTerminal& t)
{
    if (t.waitForRow(24, FOOTER_RULE) && t.waitUntil([&] { return !t.cursorVisible(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no footer" << t.screen();
}

// What the user's shell gets back: the terminal in its ordinary modes,
// cursor shown, the program's own screen left.
inline ::testing::AssertionResult terminalRestored(const PtyTerminal& t)
{
    const termios modes = t.modes();
    if (!(modes.c_lflag & ICANON)) return ::testing::AssertionFailure() << "not canonical" << t.screen();
    if (!(modes.c_lflag & ECHO)) return ::testing::AssertionFailure() << "no echo" << t.screen();
    if (!(modes.c_lflag & ISIG)) return ::testing::AssertionFailure() << "no signals" << t.screen();
    if (!(modes.c_iflag & ICRNL)) return ::testing::AssertionFailure() << "no CR to NL" << t.screen();
    if (!(modes.c_oflag & OPOST))
        return ::testing::AssertionFailure() << "no output processing" << t.screen();
    if (!t.cursorVisible()) return ::testing::AssertionFailure() << "cursor hidden" << t.screen();
    if (t.altScreen()) return ::testing::AssertionFailure() << "still on the program's screen" << t.screen();
    return ::testing::AssertionSuccess();
}

// Brings a fresh table to a wait for a key: in the middle of an entry
// (flowrate "12" typed), or at the footer of an empty table.
inline ::testing::AssertionResult waitingAt(PtyTerminal& t, bool atFooter)
{
    if (auto ready = tableReady(t); !ready) return ready;
    t.type(atFooter ? "\r\r" : "12");
    if (atFooter) return footerReady(t);
    if (t.waitForCursor(10, 4)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "entry not taken" << t.screen();
}

}  // namespace weirs_screen
