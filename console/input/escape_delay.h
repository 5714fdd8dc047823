#pragma once

#include <optional>

// The escape delay the user asked for in ESCDELAY (`value`, or null when
// it is not set), read as curses reads it: a whole number in C's notation
// (strtol with base 0: "100", "+100", "0x64" and "0144" are all 100 ms),
// nothing before or after it but leading blanks. A value that is no such
// number, negative, or beyond an int counts as unset: nothing, and the
// caller keeps its own default (25 ms).
std::optional<int> escapeDelayFrom(const char* value);
