#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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

// The program `program` could not be started in place of this one; the
// terminal is restored already. what() is the reason.
struct ProgramNotStarted : std::runtime_error {
    ProgramNotStarted(std::string name, const std::string& reason, int status)
        : std::runtime_error(reason), program(std::move(name)), exitStatus(status)
    {
    }
    std::string program;
    int exitStatus;  // 127: not found; 126: found but cannot be executed
};
