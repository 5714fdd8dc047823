#pragma once

#include <string>
#include <string_view>

// The one writer of the terminal's bytes: the screen's changes, the
// capabilities, the bells and the table left behind all go out here (the
// crash reset's own write in its handler is the one exception). It writes
// only what the terminal takes, and never waits for it:
//
// | the terminal                     | what happens                             |
// |----------------------------------|------------------------------------------|
// | takes everything                 | written at once, in one write            |
// | takes part, or nothing (its flow | the rest waits here, and the key wait    |
// |   stopped, a reader that no      |   watches for room too (ppoll, POLLOUT): |
// |   longer reads)                  |   keys and signals are answered all the  |
// |                                  |   same; the screen adds nothing while    |
// |                                  |   bytes wait, so what waits is one state |
// |                                  |   of the screen, not a log of changes    |
// | gone (hangup), or in error       | what waits is dropped, nothing more is   |
// |                                  |   written                                |
// | given back, or lent for a stop   | what it does not take at once is dropped |
// |                                  |   (drop()): leaving never waits for a    |
// |                                  |   terminal that takes no output          |
class TerminalOutput {
public:
    // `descriptor`: the terminal; `own`: it is the program's own,
    // non-blocking; otherwise each write first asks poll whether it can go.
    TerminalOutput(int descriptor, bool own) : descriptor_(descriptor), own_(own) {}

    int descriptor() const { return descriptor_; }
    void add(std::string_view bytes);
    // Bytes wait for the terminal to take them.
    bool waiting() const { return written_ < queue_.size(); }
    // Writes what the terminal takes now, without waiting.
    void flush() noexcept;
    // Forgets what waits.
    void drop() noexcept;
    // The terminal has gone: nothing more is written.
    void lose() noexcept;

private:
    int descriptor_;
    bool own_;
    bool lost_ = false;
    std::string queue_;  // from written_ on not yet taken; its room kept from write to write
    std::size_t written_ = 0;
};
