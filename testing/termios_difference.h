#pragma once

#include <termios.h>

#include <string>

// The first way the terminal's modes `after` differ from `before`, named
// as stty would name it ("c_lflag: ICANON off, was on", "c_cc[VMIN] 1,
// was 0", "output speed ..."); empty when every flag, control character
// and speed is the same.
std::string termiosDifference(const termios& before, const termios& after);
