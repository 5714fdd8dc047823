#pragma once

// input/ owns the bytes from the terminal: the byte reader below and the
// one input state machine (input_parser.h) it feeds, with what they need
// (the key table's strings, characters, the paste); it includes nothing of
// the console outside input/, and acts on nothing it reads.

#include <signal.h>

#include <optional>
#include <vector>

#include "console/input/empty_wakes.h"
#include "console/input/input_parser.h"

// The byte reader: reads the terminal's bytes and hands them, with their
// time, to the input parser, and gives the events it parses one at a time.
// It only reads and parses: signals, job control and the screen are its
// caller's (console_loop.h).
//
// The wait never spins and wakes on no timer while nothing is unfinished:
// it sleeps in ppoll on the terminal, until the parser's deadline if it
// has one, with the mask it is given, so that a signal let through only
// there still wakes it when it arrives just before the sleep; while output
// waits for the terminal, it watches for room to write too. ppoll is never
// restarted, whatever SA_RESTART says. Reads never wait: they come only
// after poll has found input, from a descriptor that is the program's own
// and non-blocking where it can be (terminal_descriptor.h), and take what
// is waiting in blocks of READ_BLOCK. When the deadline has passed, what
// is already waiting is read first: only a terminal found silent ends the
// unfinished key, so that time the program spent stopped or unscheduled
// never splits one.
class KeySource {
public:
    // What one read takes at most: one turn of the caller's loop.
    static constexpr std::size_t READ_BLOCK = 4096;

    // `input`: the terminal's descriptor to read.
    KeySource(InputParser parser, int input);

    // The next event parsed and not yet taken; nothing when wait() is due.
    std::optional<InputEvent> next();
    // Drops what was parsed and not yet taken, as the terminal discards
    // what is waiting when it sends a signal.
    void discardParsed()
    {
        parsed_.clear();
        taken_ = 0;
    }
    // The terminal's signal characters from now on (its modes changed).
    void setTerminalCharacters(TerminalCharacters terminal) { parser_.setTerminalCharacters(terminal); }

    enum class Wake {
        Read,              // bytes were read
        Expired,           // the unfinished key ended in silence
        Signalled,         // a signal let through by the mask came
        Writable,          // the terminal has room for the output that waits
        NothingRead,       // woken for input that was not there: the caller asks the terminal
        StoppedAnswering,  // so, time after time: the terminal looks there but is not
    };
    // Sleeps until the terminal has something, a signal comes (`mask` is
    // the signal mask to sleep with), the deadline passes, or, where
    // `output` is a descriptor, the terminal has room for output; then
    // reads what has come.
    Wake wait(const sigset_t* mask, int output = -1);

private:
    // Reads what is waiting into the parser; the bytes read, or -1.
    long read();

    // Whether input is waiting, asked without waiting.
    bool inputWaiting() const;

    InputParser parser_;
    int input_;
    std::vector<InputEvent> parsed_;  // from taken_ on not yet taken; its room kept from read to read
    std::size_t taken_ = 0;
    EmptyWakes emptyWakes_;
};
