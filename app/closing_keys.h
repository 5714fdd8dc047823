#pragma once

#include <string_view>

#include "console/console.h"

enum class ClosingChoice { Repeat };

// The suite's menu program, found by this bare name.
inline constexpr std::string_view MENU_PROGRAM = "TOSKAV";

// Draws the footer under a finished table and waits for Return (answers
// Repeat) or Space (starts the menu program in place of this one); any other
// key beeps.
ClosingChoice awaitClosingKey(Console& console);
