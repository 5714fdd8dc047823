#pragma once

#include <optional>
#include <string_view>

#include "console/input/key.h"

// The text console of 80 columns by 25 rows the dialogue talks to. Rows and
// columns are 1-based, row first.
//
// The drawing operations never throw. readNumber and waitKey, which wait
// for the user, throw Interrupted when a signal that ends the program came
// (the terminal is given back on the way out) and TerminalGone when the
// terminal went away; startProgram throws ProgramNotStarted when the
// program cannot be started (console_errors.h).
class Console {
public:
    virtual ~Console() = default;

    // Blanks the screen; the cursor goes to row 1, column 1.
    virtual void clearScreen() = 0;
    // Moves the cursor and sets its visibility; each left out keeps its setting.
    virtual void locate(std::optional<int> row = {}, std::optional<int> column = {},
                        std::optional<bool> cursorVisible = {}) = 0;
    // Writes at the cursor, moving it along; with lineEnd the cursor then goes
    // to column 1 of the next row.
    virtual void printText(std::string_view text, bool lineEnd) = 0;
    // Moves the print position on the current row to `column`.
    virtual void tabTo(int column) = 0;
    // Line entry of one number at the cursor, echoed as typed, at most `room`
    // characters. Return with nothing typed gives 0.
    virtual double readNumber(int room) = 0;
    // Waits for a key press without using the processor meanwhile. The
    // console answers Ctrl-L, a resize and Ctrl-Z itself; they never come
    // back.
    virtual Key waitKey() = 0;
    virtual void beep() = 0;
    // Replaces this program with the program `name`. Throws when it cannot be
    // started; never returns.
    [[noreturn]] virtual void startProgram(std::string_view name) = 0;
};
