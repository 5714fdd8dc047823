#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// |                                  |   bytes wait, and a take-back or a give- |
// |                                  |   back drops what has not begun to go    |
// |                                  |   out, so that what waits is one state   |
// |                                  |   of the screen, never a log of changes  |
// | gone (hangup), or in error       | what waits is dropped, nothing more is   |
// |                                  |   written                                |
// | given back, or lent for a stop   | sendNow(): what it does not take at once |
// |                                  |   is dropped; leaving never waits        |
//
// Bytes are added in units (a screen's changes, a capability's undo), and a
// unit begun is finished before anything is dropped, so that no sequence is
// cut in two.
class TerminalOutput {
public:
    // `descriptor`: the terminal; `own`: it is the program's own,
    // non-blocking; otherwise each write is a small piece that poll has
    // found room for.
    TerminalOutput(int descriptor, bool own) : descriptor_(descriptor), own_(own) {}

    int descriptor() const { return descriptor_; }
    // One unit. Out of memory, what waits is dropped: the screen is drawn
    // again whole at the next repaint.
    void add(std::string_view bytes) noexcept;
    // Bytes wait for the terminal to take them.
    bool waiting() const { return written_ < queue_.size(); }
    // Writes what the terminal takes now, without waiting.
    void flush() noexcept;
    // Forgets the units that have not begun to go out.
    void dropUnstarted() noexcept;
    // `bytes` to the terminal at once, for leaving or a stop: ahead of
    // every unit not yet begun; where the terminal has no room for them,
    // what it holds unread (an old screen) is discarded to make room
    // (TCOFLUSH); what it still does not take is dropped.
    void sendNow(std::string_view bytes) noexcept;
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
    std::vector<std::size_t> units_;  // where each unit of the queue begins
};
