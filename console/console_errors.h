#pragma once

#include <stdexcept>

#include "console/terminal/start_program.h"  // ProgramNotStarted: the menu program could not be started

// What the console's operations throw (console.h).

// Thrown out of a key wait when a terminating signal arrived, so that the
// terminal is restored on the way out before the program ends by it.
struct Interrupted {
    int signal;
};

// The terminal went away (hangup, or input at its end): nothing more can be
// read from it.
struct TerminalGone : std::runtime_error {
    TerminalGone() : std::runtime_error("the terminal has gone away") {}
};
