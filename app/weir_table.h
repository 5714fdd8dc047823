#pragma once

#include "console/console.h"

inline constexpr int MAX_WEIRS = 10;
// Weir n is entered on screen row n + FIRST_DATA_ROW - 1.
inline constexpr int FIRST_DATA_ROW = 10;

// The program's main loop: the weir table screen, up to MAX_WEIRS rows each
// solved and rewritten as its result line, then the closing keys, again and
// again. Leaves only when the menu program replaces this one (or the console
// throws).
[[noreturn]] void runWeirTable(Console& console);
