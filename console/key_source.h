#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include "console/character_decoder.h"
#include "console/empty_wakes.h"
#include "console/key_reader.h"

struct _win_st;  // curses' WINDOW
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

// Turns what the terminal sends into events: the curses read loop, the
// character decoder, the key reader, the key wait and the pauses. It acts
// on nothing itself: suspending, repainting and ending are its caller's.
//
// The wait never spins and wakes on no timer while nothing is unfinished:
// curses' reads never block (the window's timeout is 0) and the wait
// sleeps in ppoll on the terminal, with the signals the program acts on
// let through only there, so that one arriving just before the sleep still
// wakes it. ppoll is never restarted, whatever SA_RESTART says. Every turn
// takes what is pending first, and reads a bounded part of what is
// waiting, so that input that keeps coming never holds a signal back.
class KeySource {
public:
    // Reads from `window` (whose keypad is on), with the signals of
    // `signals` and job control by `jobs`; `pause` ends whatever is
    // unfinished (key_reader.h).
    KeySource(_win_st* window, SignalPolicy& signals, const JobControl& jobs, KeyReader reader,
              std::chrono::milliseconds pause);

    // The next event, sleeping until there is one.
    TerminalEvent next();

private:
    // The next event complete in what has been read, or nothing when no
    // more is waiting or READ_TURN bytes have been read (`more` says which).
    std::optional<TerminalEvent> readAvailable(bool& more);
    std::optional<KeyEvent> decodedCharacter(unsigned char byte);
    bool unfinished() const;
    // When what is unfinished ends if nothing more comes.
    std::chrono::steady_clock::time_point deadline() const;
    std::optional<KeyEvent> deadlinePassed();

    _win_st* window_;
    SignalPolicy& signals_;
    const JobControl& jobs_;
    KeyReader reader_;
    CharacterDecoder characters_;
    EmptyWakes emptyWakes_;
    std::chrono::milliseconds pause_;
    std::chrono::steady_clock::time_point lastByte_;
    // Since when curses has held what it hands over (see readAvailable).
    std::optional<std::chrono::steady_clock::time_point> heldSince_;
};

// The key for a key code curses decoded with the keypad on (KEY_ENTER,
// KEY_BACKSPACE, a function or cursor key), as the key reader names it.
Key decodeKey(int cursesCode);
