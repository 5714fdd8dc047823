#pragma once

#include "console/screen/size_notice.h"

// The terminal's size as the terminal itself tells it (TIOCGWINSZ on
// `descriptor`); where it tells none (a serial line reports 0 x 0), the
// entry's lines and cols, else 80 x 24. The environment's LINES and
// COLUMNS are never asked: they are what a shell once exported, not the
// terminal's size now.
TerminalSize terminalSize(int descriptor);
