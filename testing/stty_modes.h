#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

// The terminal's modes as `stty -g` writes them: the input, output, control
// and local flags, then the control characters, each in hexadecimal, joined
// by colons ("500:5:bf:8a3b:3:1c:7f:15:4:0:1:..."). The first such line in
// `text` (what a shell showed, a report), read over `base`, which gives
// what the line leaves out (the line discipline); nothing when `text`
// holds none.
std::optional<termios> modesFromStty(std::string_view text, const termios& base);
