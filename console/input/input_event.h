#pragma once

// What the input parser gives: a key, Ctrl-L's repaint, a paste, or one of
// the terminal's own signal characters.

#include <cstddef>
#include <string>
#include <variant>

#include "console/input/key.h"

// Ctrl-L: the console repaints the whole screen.
struct Repaint {
    friend constexpr bool operator==(const Repaint&, const Repaint&) = default;
};

// A paste: what came between its markers.
struct Paste {
    std::u32string text;  // at most PASTE_ROOM characters
    // False when the paste was more than PASTE_ROOM characters or was cut
    // off by silence: nothing of it is text to be taken.
    bool whole = true;
    friend bool operator==(const Paste&, const Paste&) = default;
};
// More than any entry's room; beyond it a paste is kept no longer.
constexpr std::size_t PASTE_ROOM = 256;

// The markers around a paste, as the terminal sends them; empty when the
// terminal has no bracketed paste.
struct PasteMarkers {
    std::string start;
    std::string end;
};

// The terminal's own interrupt, quit or suspend character, typed: the
// console acts as the signal would (SIGINT, SIGQUIT, SIGTSTP).
struct TerminalSignal {
    int signal;
    bool discardInput = true;  // the terminal would discard the input waiting (TerminalCharacters)
    friend constexpr bool operator==(const TerminalSignal&, const TerminalSignal&) = default;
};

using InputEvent = std::variant<Key, Repaint, Paste, TerminalSignal>;
