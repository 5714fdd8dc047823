#pragma once

#include <variant>

#include "console/key.h"
#include "console/key_reader.h"

// The terminal's own interrupt, quit or suspend character, typed: the
// console acts as the signal would (SIGINT, SIGQUIT, SIGTSTP).
struct TerminalSignal {
    int signal;
    friend constexpr bool operator==(const TerminalSignal&, const TerminalSignal&) = default;
};

// What the input parser gives: a key, Ctrl-L's repaint, a paste, or one of
// the terminal's own signal characters.
using InputEvent = std::variant<Key, Repaint, Paste, TerminalSignal>;
