#pragma once

#include <optional>

#include <variant>

#include "console/input/key.h"
#include "console/input/input_event.h"
#include "console/input/key_meanings.h"

// The ECMA-48 grammar for what no key table knows, on characters (and on
// raw bytes where a mouse report holds them). Every sequence is one key:
//
// | input                                   | event                        |
// |-----------------------------------------|------------------------------|
// | ESC [ params 0x30-3F, inter. 0x20-2F,   | Other                        |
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
// | ESC ESC                                 | Other, and an Escape begun   |
// | ESC and any other character or key with | Other (an Alt chord: Alt+    |
// |   it, a control character included      |   Return and Alt+Backspace   |
// |                                         |   too)                       |
// | an Escape inside a CSI or SS3           | Other, and an Escape begun   |
// | a control character or one beyond ASCII | the sequence dropped, the    |
// |   inside a CSI or SS3                   | character a key of its own   |
// | a mouse prefix, then three raw bytes    | Other                        |
// |   (ESC [ M) or SGR parameters (ESC [ <) |                              |
// | Ctrl-L                                  | Repaint                      |
// | any other character                     | keyOfCharacter               |
//
// The pause ends whatever is begun as one refused key.
using SequenceEvent = std::variant<Key, Repaint>;

class SequenceGrammar {
public:
    explicit SequenceGrammar(MouseReport mouse);

    // A character (a raw byte while takesBytes()).
    std::optional<SequenceEvent> character(char32_t c);
    // Whether a key may begin at `byte`, so that a key table's string or
    // the terminal's own characters are looked for there: at ground, after
    // a lone Escape, and inside a CSI or SS3 at an Escape or a control
    // character, which ends it (breakInto).
    bool beginsKey(unsigned char byte) const;
    // Ends a CSI or SS3 that `byte` breaks into: one refused key for an
    // Escape, dropped for a control character. Nothing elsewhere.
    std::optional<SequenceEvent> breakInto(unsigned char byte);
    // A key table's string read where a key begins: the key itself at
    // ground, one Alt chord after an Escape.
    std::optional<SequenceEvent> tableKey(Key key);
    // The mouse prefix: the report follows; an Escape before it is dropped.
    void mouseReport();
    // The paste start marker: an Escape before it is one refused key.
    std::optional<SequenceEvent> pasteStart();
    // Nothing more is waiting: a CSI stopped after an intermediate ends.
    std::optional<SequenceEvent> idle();
    // The pause has passed: whatever is begun ends, refused.
    std::optional<SequenceEvent> pause();

    bool atGround() const { return state_ == State::Ground; }
    bool inSequence() const { return state_ != State::Ground; }
    // Whether what comes next are raw bytes (a mouse report's coordinates).
    bool takesBytes() const { return state_ == State::FixedBytes; }

private:
    enum class State {
        Ground,
        Escape,           // ESC read, nothing after it yet
        CsiFirst,         // ESC [ read, nothing after it: 'M' is the old mouse report
        Csi,              // parameters
        CsiIntermediate,  // intermediate bytes read
        Ss3,              // ESC O read
        Ss3Parameters,    // ESC O and a modifier read
        String,           // OSC, DCS and the like: up to BEL or the terminator
        StringEscape,     // ESC read inside a string
        FixedBytes,       // a fixed count of bytes still to come
    };
    bool inCsiOrSs3() const;
    std::optional<SequenceEvent> ground(char32_t c);
    std::optional<SequenceEvent> end(Key key);
    std::optional<SequenceEvent> fixed(int count);

    MouseReport mouse_;
    State state_ = State::Ground;
    int bytesLeft_ = 0;  // in FixedBytes
};
