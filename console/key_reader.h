#pragma once

#include <optional>

#include "console/key.h"

// Turns what the terminal sends into keys: one key for every sequence,
// whether the terminal database knows it or not, so that no byte of a
// sequence ever reaches an entry.
//
// | input                                   | key                          |
// |-----------------------------------------|------------------------------|
// | a key curses decoded itself             | as it decoded it             |
// | ESC [ params 0x30-3F, inter. 0x20-2F,   | Other (one refused key)      |
// |   final 0x40-7E (CSI); or nothing after |                              |
// |   an intermediate (rxvt's ESC [ 3 $)    |                              |
// | ESC [ M and three bytes (old mouse)     | Other                        |
// | ESC [ [ and one byte (Linux console)    | Other                        |
// | ESC O p..y, n, k, m, M (keypad, SS3)    | 0..9, '.', '+', '-', Return  |
// | ESC O, parameters 0x30-3F, a final byte | Other                        |
// | ESC O and any other byte                | Other                        |
// | ESC ] P X ^ _ (OSC, DCS ...) up to BEL  | Other                        |
// |   or ESC \                              |                              |
// | the same begun in 8 bits (0x9B, 0x9D..) | the same                     |
// | ESC and a character with it (Alt)       | Other                        |
// | a control character inside a sequence  | the sequence dropped, the    |
// |                                         | control a key of its own     |
// | curses' mouse prefix (kmous)            | Other; the rest of the       |
// |                                         | report is consumed           |
// | Ctrl-L                                  | Repaint                      |
// | U+2212 MINUS SIGN                       | '-'                          |
// | any other character beyond ASCII        | Other                        |
//
// One pause ends everything unfinished: a lone Escape, a sequence without
// its final byte (ESC [, ESC O, a CSI's parameters), a string (OSC, DCS,
// SOS, PM, APC: the program asks the terminal nothing, so no string is ever
// a reply: one still open is an Alt chord such as Alt+]) and, in the key
// source, a character begun. The pause is the escape delay (curses'
// ESCDELAY, 25 ms unless the user set it), measured from the last byte: far
// shorter than the gap between two typed keys. What has come by then is one
// refused key, and what comes after it is a key of its own; the parts of
// one key that come within the pause of each other are one key.
//
// Pure: it holds only the state of a sequence begun.
class KeyReader {
public:
    // What follows curses' own mouse prefix: the old report's three bytes
    // (kmous "\E[M"), or the parameters of an SGR report (kmous "\E[<").
    enum class MouseReport { ThreeBytes, Parameters };

    explicit KeyReader(MouseReport mouse = MouseReport::ThreeBytes) : mouse_(mouse) {}

    // A character of the locale's encoding, as a code point.
    std::optional<Key> character(char32_t c);
    // A key that curses decoded from a sequence it knows.
    std::optional<Key> decoded(const Key& key);
    // Curses saw its mouse prefix; the rest of the report follows.
    void mouseReportStarted();
    // Nothing more is waiting to be read: a sequence stopped after an
    // intermediate byte has ended.
    std::optional<Key> idle();
    // The pause has passed since the last byte: what was begun has ended,
    // as one refused key.
    std::optional<Key> pause();

    // Whether part of a sequence has been read and its end not yet.
    bool inSequence() const { return state_ != State::Ground; }
    // Whether what comes next are raw bytes, not characters (the old mouse
    // report's coordinates).
    bool takesBytes() const { return state_ == State::FixedBytes; }

private:
    enum class State {
        Ground,
        Escape,           // ESC read, nothing after it yet
        Csi,              // ESC [ read: parameters
        CsiIntermediate,  // intermediate bytes read
        CsiFirst,         // ESC [ read, nothing after it: 'M' is the old mouse report
        Ss3,              // ESC O read
        Ss3Parameters,    // ESC O and a modifier read
        String,           // OSC, DCS and the like: up to BEL or the terminator
        StringEscape,     // ESC read inside a string
        FixedBytes,       // a fixed count of bytes still to come (old mouse report)
    };
    std::optional<Key> ground(char32_t c);
    // Ends the sequence as `key`.
    std::optional<Key> finish(Key key);
    // An Escape breaking into the sequence: the sequence ends refused, and
    // a new one begins.
    std::optional<Key> breakIn();
    // A character no sequence can hold: the sequence is dropped, and the
    // character is a key of its own.
    std::optional<Key> abandon(char32_t c);

    MouseReport mouse_;
    State state_ = State::Ground;
    int bytesLeft_ = 0;      // in FixedBytes
};
