#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "testing/expected_screen.h"
#include "testing/pty_terminal.h"
#include "testing/terminal_database.h"
#include "testing/terminal_modes.h"
#include "testing/termios_difference.h"
#include "testing/wait_budget.h"

// What the program shows, as a person reads it off the terminal.
namespace weirs_screen {

using namespace expected_screen;

// The program answers a key (an echo, a beep, a repaint) within
// milliseconds; a wait for an answer is given this, room for a busy
// machine. Starting it, or a shell, is given the waits' default of five
// seconds.
inline constexpr std::chrono::milliseconds ANSWER{2000};

// The notice of the size needed, line by line, on terminals too narrow for
// it on one line.
inline const std::vector<std::string> SIZE_NOTICE_40x20 = {"weirs needs a terminal of 80 x 24; this",
                                                           "one is 40 x 20"};
inline const std::vector<std::string> SIZE_NOTICE_20x10 = {"weirs needs a", "terminal of",
                                                           "80 x 24; this one", "is 20 x 10"};

// `text` padded with spaces to the full 80 columns of a row.
inline std::string fullRow(std::string text, std::size_t width = 80)
{
    return text.append(width - text.size(), ' ');
}

// How many times `part` stands in `text` from `from` on.
inline int occurrences(const std::string& text, const std::string& part, std::size_t from = 0)
{
    int count = 0;
    for (auto at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Bytes as they can be read in a failure message: controls as \xNN.
inline std::string printableBytes(const std::string& bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte < 0x7f) {
            text += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }
    return text;
}

// Options that put `directory` (where a test keeps its stand-in menu
// program) first on PATH.
inline PtyTerminal::Options withSuiteOnPath(const std::string& directory)
{
    PtyTerminal::Options options;
    options.environment = {{"PATH", directory + ":/usr/bin:/bin"}};
    return options;
}

// Options that start the program under `sh -c`, as a script or a
// multiplexer starts it: `commandLine` names the program as "$WEIRS";
// `options` say the rest (the environment, the terminal type and size).
inline PtyTerminal::Options underShC(const std::string& commandLine, PtyTerminal::Options options = {})
{
    options.program = "/bin/sh";
    options.arguments = {"-c", commandLine};
    options.environment.insert(options.environment.begin(), {"WEIRS", WEIRS_PROGRAM});
    return options;
}

// The program's wait status (nothing: still running) is death by `signal`.
inline ::testing::AssertionResult diedBy(const std::optional<int>& status, int signal)
{
    if (!status) return ::testing::AssertionFailure() << "still running";
    if (WIFSIGNALED(*status) && WTERMSIG(*status) == signal) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "wait status " << *status << ", wanted death by " << strsignal(signal);
}

// Waits for the table screen to be complete, the cursor on the first
// entry, all within `deadline`.
inline ::testing::AssertionResult tableReady(PtyTerminal& t,
                                             std::chrono::milliseconds deadline = std::chrono::seconds(5))
{
    WaitBudget ready(deadline);
    if (t.waitForRow(9, TABLE_RULE, ready.next()) && t.waitForCursor(10, 2, ready.next()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no table screen" << t.screen();
}

// Waits for the footer of a finished table: the cursor hidden, last, or
// where the terminal cannot hide it, the program asleep; all within
// `deadline`.
inline ::testing::AssertionResult footerReady(PtyTerminal& t, bool cursorHides = true,
                                              std::chrono::milliseconds deadline = ANSWER)
{
    WaitBudget ready(deadline);
    if (t.waitForRow(24, FOOTER_RULE, ready.next()) &&
        (cursorHides ? t.waitUntil([&] { return !t.cursorVisible(); }, ready.next())
                     : t.waitForIdle(ready.next())))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no footer" << t.screen();
}

// What the user's shell gets back, compared with `before` (the terminal's
// modes before the program ran, or at the shell's prompt before it was
// started): the whole termios, every flag, control character and speed;
// the terminal's own modes as the bytes written leave them (alternate
// screen, keypad transmit, cursor keys, cursor, attributes, scrolling
// region, bracketed paste), and libvterm's view of them; no padding
// written as text and nothing stray left on the screen.
inline ::testing::AssertionResult terminalGivenBack(const PtyTerminal& t, const termios& before)
{
    const auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << t.screen();
    };
    termios after{};
    try {
        after = t.modes();
    } catch (const std::exception& error) {
        return failure(error.what());
    }
    if (const std::string difference = termiosDifference(before, after); !difference.empty())
        return failure("termios " + difference);
    if (const std::string left = modeLeftOn(modesAfter(t.output()), t.rows()); !left.empty())
        return failure("from the bytes written: " + left);
    if (t.altScreen()) return failure("libvterm: still on the alternate screen");
    if (!t.cursorVisible()) return failure("libvterm: the cursor is hidden");
    if (!t.penPlain()) return failure("libvterm: the pen is left with attributes");
    // vt100's capabilities carry delays ($<2>) that only tputs understands.
    if (const auto padding = t.output().find("$<"); padding != std::string::npos)
        return failure("padding written as text: \"" + printableBytes(t.output().substr(padding, 8)) + "\"");
    static const std::regex sequenceAsText(R"(\^\[|\[[?>=]?[0-9;]*[A-Za-z])");
    for (int row = 1; row <= t.rows(); ++row) {
        std::smatch found;
        const std::string text = t.row(row);
        if (std::regex_search(text, found, sequenceAsText))
            return failure("row " + std::to_string(row) +
                           " shows a sequence's bytes as text: " + found.str());
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult terminalGivenBack(const PtyTerminal& t)
{
    return terminalGivenBack(t, t.initialModes());
}

// The terminal types and sizes the leaving, suspending and crash tests run
// on: with an alternate screen and without (vt100's capabilities carry
// padding too), on 24 rows, where the program's 25th is not shown, and 25.
struct TerminalCase {
    const char* term;
    int rows;
    bool alternateScreen;  // smcup and rmcup
    bool keypadTransmit;   // smkx and rmkx
    bool hidesCursor;      // civis and cnorm
};
inline const TerminalCase TERMINAL_CASES[] = {
    {"xterm-256color", 24, true, true, true}, {"xterm-256color", 25, true, true, true},
    {"linux", 24, false, false, true},        {"linux", 25, false, false, true},
    {"vt100", 24, false, true, false},        {"vt100", 25, false, true, false},
};

// gtest's name for a case: xterm_256color_80x24.
inline std::string terminalCaseName(const ::testing::TestParamInfo<TerminalCase>& info)
{
    std::string name = info.param.term;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_80x" + std::to_string(info.param.rows);
}

inline void PrintTo(const TerminalCase& c, std::ostream* out)
{
    *out << c.term << " 80 x " << c.rows;
}

inline PtyTerminal::Options optionsFor(const TerminalCase& c)
{
    PtyTerminal::Options options;
    options.term = c.term;
    options.rows = c.rows;
    return options;
}

// What undoes every change the program makes to a terminal of type `term`,
// the last change first, as the terminal database gives each undo and
// tputs sends it. The program makes them in the opposite order: the
// program's screen (smcup), the cursor's visibility,
// attributes, bracketed paste, keypad transmit.
inline std::string undoneLastFirst(const std::string& term)
{
    std::string bytes;
    for (const char* undo : {"rmkx", "BD", "sgr0", "cnorm", "rmcup"}) bytes += capabilityBytes(term, undo);
    return bytes;
}

// Brings a fresh table to a wait for a key: in the middle of an entry
// (flowrate "12" typed), or at the footer of an empty table.
inline ::testing::AssertionResult waitingAt(PtyTerminal& t, bool atFooter, bool cursorHides = true)
{
    if (auto ready = tableReady(t); !ready) return ready;
    t.type(atFooter ? "\r\r" : "12");
    if (atFooter) return footerReady(t, cursorHides);
    if (t.waitForCursor(10, 4, ANSWER)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "entry not taken" << t.screen();
}

}  // namespace weirs_screen
