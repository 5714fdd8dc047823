#pragma once

#include <deque>
#include <variant>

#include "console/input/empty_wakes.h"
#include "console/input/input_parser.h"

class JobControl;
class SignalPolicy;

// What the terminal and the signals bring, one at a time.
struct Resized {};
struct JobControlDue {};  // Ctrl-Z, a continue, or the background: JobControl::answer()
struct Signalled {        // a signal that ends the program
    int signal;
};
struct TerminalLost {};  // hung up, or no longer answering
using TerminalEvent = std::variant<Key, Repaint, Paste, Resized, JobControlDue, Signalled, TerminalLost>;

// Reads the terminal's bytes and hands them, with their time, to the input
// parser; turns what it gives and what the signals bring into events. It
// acts on nothing itself: suspending, repainting and ending are its
// caller's (console_loop.h).
//
// The wait never spins and wakes on no timer while nothing is unfinished:
// it sleeps in ppoll on the terminal, until the parser's deadline if it
// has one, with the signals the program acts on let through only there,
// so that one arriving just before the sleep still wakes it. ppoll is never
// restarted, whatever SA_RESTART says. Reads never wait (VMIN and VTIME
// are 0) and take what is waiting in blocks; every turn takes what is
// pending first, so that input that keeps coming never holds a signal
// back. The terminal's own interrupt and quit characters, typed, are sent
// to the program's process group as the terminal would send their
// signals, what is waiting discarded; its suspend character goes to job
// control, which stops the group once the terminal is given back.
class KeySource {
public:
    KeySource(SignalPolicy& signals, const JobControl& jobs, InputParser parser);

    // The next event, sleeping until there is one.
    TerminalEvent next();

private:
    // Reads what is waiting into the parser; false when the terminal has
    // gone or keeps waking the wait with nothing to read.
    bool read();

    SignalPolicy& signals_;
    const JobControl& jobs_;
    InputParser parser_;
    std::deque<InputEvent> parsed_;
    EmptyWakes emptyWakes_;
};
