#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/pty_terminal.h"

// What the program shows, as a person reads it off the terminal.
namespace weirs_screen {

inline const std::string FOOTER =
    "<Shift> <Prt Sc> print         <Return> repeat         <Space Bar> back to menu";
inline const std::string FOOTER_RULE(79, '-');
inline const std::string FIRST_RESULT = "  33.30       10.0     3.330      1.00";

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
    if (t.waitForRow(9, std::string(41, '-')) && t.waitForCursor(10, 2)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no table screen" << t.screen();
}

// Waits for the footer of a finished table.
inline ::testing::AssertionResult footerReady(PtyTerminal& t)
{
    if (t.waitForRow(24, FOOTER_RULE) && t.waitUntil([&] { return !t.cursorVisible(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no footer" << t.screen();
}

}  // namespace weirs_screen
