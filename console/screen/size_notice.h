#pragma once

#include <string>
#include <vector>

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

// The notice shown in place of the screen on a terminal smaller than the
// size needed, as lines of at most `room.columns` characters, at most
// `room.rows` of them: the whole sentence, broken between words and never
// inside a size, where it fits; else a short form that still gives both
// sizes; else as much of the short form as fits.
std::vector<std::string> sizeNotice(TerminalSize needed, TerminalSize present, TerminalSize room);
