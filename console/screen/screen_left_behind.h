#pragma once

#include <optional>
#include <span>
#include <string>

// What the program leaves on the terminal when it goes, so that a finished
// table can still be read, copied and printed from the terminal:
//
// | way out                        | alternate screen   | no alternate screen |
// |--------------------------------|--------------------|---------------------|
// | Space (menu started or not),   | the screen written | the screen stays;   |
// | a signal that ends it, an error| to the normal one  | cursor on the row   |
// |                                | as plain text      | below it            |
// | only the size notice shown     | the screen written as plain text         |
// | the terminal gone (hangup)     | nothing            | nothing             |
// | stopped, ended in the          | nothing: the terminal is the shell's     |
// |   background                   |                                          |
// | Ctrl-Z                         | nothing: fg shows the screen again       |
// | a crash signal                 | nothing: only what is safe in a handler  |
//
// The cursor goes first, while the program's screen is still shown: to the
// row below the table, so that what follows starts on a fresh line (also
// where a terminal ignores the alternate screen), or, under the size
// notice, to the bottom row, so that the text scrolls the notice away.
// Then the terminal is given back, and the text is written after it.

// The screen's text as it is left: rows from the first to the last that is
// not blank, trailing blanks dropped, each ended by a line feed.
std::string screenLeftBehind(std::span<const std::string> rows);

// How many rows that text has.
std::size_t rowsLeftBehind(std::span<const std::string> rows);

// Where the program stands as it goes, with the terminal still its own.
struct Leaving {
    bool alternateScreen;  // leaving takes the program's screen away
    bool tooSmall;         // only the notice of the size needed was shown
    int terminalRows;
};

// What is written as the terminal is given back; nothing for no rows.
struct LeftBehind {
    // 0-based: first the cursor goes to column 1 of this row, and then, with
    // a line feed, one row further where that row is past the bottom.
    std::optional<int> cursorRow;
    bool lineFeed = false;
    std::string text;  // once the terminal is given back: the screen as plain text, or nothing
};
LeftBehind leftBehind(std::span<const std::string> rows, const Leaving& leaving);
