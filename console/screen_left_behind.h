#pragma once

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
// | the terminal gone (hangup)     | nothing            | nothing             |
// | Ctrl-Z                         | nothing: fg shows the screen again       |
//
// The screen's text as it is left: rows from the first to the last that is
// not blank, trailing blanks dropped, each ended by a line feed.
std::string screenLeftBehind(std::span<const std::string> rows);

// How many rows that text has.
std::size_t rowsLeftBehind(std::span<const std::string> rows);
