#pragma once

#include <termios.h>

#include <optional>

// The terminal's own interrupt, quit and suspend characters, as its modes
// name them (VINTR, VQUIT, VSUSP); nothing for one that is disabled. In
// raw mode they reach the program as bytes, and the input parser gives
// them as the signals they stand for (input_parser.h).
struct TerminalCharacters {
    std::optional<unsigned char> interrupt;  // SIGINT, Ctrl-C as a rule
    std::optional<unsigned char> quit;       // SIGQUIT, Ctrl-\ as a rule
    std::optional<unsigned char> suspend;    // SIGTSTP, Ctrl-Z as a rule
    // The terminal discards the input waiting when it sends one of their
    // signals (NOFLSH not set).
    bool discardInput = true;

    // The signal `byte` stands for (SIGINT, SIGQUIT, SIGTSTP), or none.
    std::optional<int> signalOf(unsigned char byte) const;
};

// The characters `modes` name, _POSIX_VDISABLE read as none, and whether
// they discard the input waiting; none at all where ISIG is off.
TerminalCharacters terminalCharactersOf(const termios& modes);
