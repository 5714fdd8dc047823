#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/key.h"

// Turns what the terminal sends into keys: one key for every sequence,
// whether the terminal database knows it or not, so that no byte of a
// sequence ever reaches an entry.
//
// | input                                   | event                        |
// |-----------------------------------------|------------------------------|
// | CR, LF; curses' KEY_ENTER               | Return                       |
// | DEL, Ctrl-H; curses' KEY_BACKSPACE      | Backspace                    |
// | the space                               | Space                        |
// | any other key curses decoded itself     | Other (one refused key)      |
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
// | ESC and a character with it (Alt)       | Other                        |
// | a control character inside a sequence  | the sequence dropped, the    |
// |                                         | control a key of its own     |
// | curses' mouse prefix (kmous)            | Other; the rest of the       |
// |                                         | report is consumed: three    |
// |                                         | raw bytes after "\E[M", SGR  |
// |                                         | parameters after "\E[<"      |
// | the paste start marker (PS), content,   | one Paste (with the markers  |
// |   the paste end marker (PE)             | the terminal was given)      |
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
// Inside a paste the pause does not apply: a paste over a slow link comes
// in parts far apart. Only the exact end marker ends it, or a silence of
// PASTE_SILENCE, which leaves it cut off; whatever else comes is content,
// an Escape and a sequence included.
//
// Pure: it holds only the state of a sequence or a paste begun.

// Ctrl-L: the console repaints the whole screen.
struct Repaint {
    friend constexpr bool operator==(const Repaint&, const Repaint&) = default;
};

// A paste: what came between its markers.
struct Paste {
    std::u32string text;  // at most PASTE_ROOM characters
    // False when the paste was more than PASTE_ROOM characters, held a key
    // that is no character, or was cut off by silence: nothing of it is text
    // to be taken.
    bool whole = true;
    friend bool operator==(const Paste&, const Paste&) = default;
};
// More than any entry's room; beyond it a paste is kept no longer.
constexpr std::size_t PASTE_ROOM = 256;

using KeyEvent = std::variant<Key, Repaint, Paste>;

// The keys that curses decodes itself and the reader needs by name.
enum class CursesKey { Enter, Backspace, Other };

// The numeric keypad in application mode: ESC O and the code's byte.
struct KeypadCode {
    char code;
    Key key;
};
constexpr std::array<KeypadCode, 18> KEYPAD_CODES = {{
    {'p', Key::of('0')}, {'q', Key::of('1')}, {'r', Key::of('2')}, {'s', Key::of('3')},
    {'t', Key::of('4')}, {'u', Key::of('5')}, {'v', Key::of('6')}, {'w', Key::of('7')},
    {'x', Key::of('8')}, {'y', Key::of('9')}, {'n', Key::of('.')}, {'k', Key::of('+')},
    {'m', Key::of('-')}, {'M', {Key::Kind::Return}},
    // times, divide, comma, equals: refused
    {'j', {}},           {'o', {}},           {'l', {}},           {'X', {}},
}};

// What follows curses' own mouse prefix: the old report's three bytes
// (kmous "\E[M"), or the parameters of an SGR report (kmous "\E[<").
enum class MouseReport { ThreeBytes, Parameters };
MouseReport mouseReportAfter(std::string_view kmous);

// The markers around a paste, as the terminal sends them; empty when the
// terminal has no bracketed paste.
struct PasteMarkers {
    std::u32string start;
    std::u32string end;
};

// The key a character stands for outside any sequence, typed or pasted.
// Ctrl-L, as typed, is Repaint instead.
Key keyOfCharacter(char32_t c);

class KeyReader {
public:
    explicit KeyReader(MouseReport mouse = MouseReport::ThreeBytes, PasteMarkers paste = {});

    // A character of the locale's encoding, as a code point.
    std::optional<KeyEvent> character(char32_t c);
    // A key that curses decoded from a sequence it knows.
    std::optional<KeyEvent> decoded(CursesKey key);
    // Curses saw its mouse prefix; the rest of the report follows.
    void mouseReportStarted();
    // Nothing more is waiting to be read: a sequence stopped after an
    // intermediate byte has ended.
    std::optional<KeyEvent> idle();
    // The pause has passed since the last byte: what was begun has ended,
    // as one refused key. Nothing inside a paste.
    std::optional<KeyEvent> pause();
    // PASTE_SILENCE has passed since the last byte: a paste begun has ended,
    // cut off.
    std::optional<KeyEvent> silence();

    // Whether part of a sequence has been read and its end not yet.
    bool inSequence() const { return state_ != State::Ground && state_ != State::Paste; }
    // Whether a paste has begun and its end marker not yet come.
    bool inPaste() const { return state_ == State::Paste; }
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
        Paste,            // between the paste markers
    };
    std::optional<KeyEvent> ground(char32_t c);
    std::optional<KeyEvent> inSequence(char32_t c);
    // Ends the sequence as `key`, or begins a paste when it was the start marker.
    std::optional<KeyEvent> finish(Key key);
    // An Escape breaking into the sequence: the sequence ends refused, and
    // a new one begins.
    std::optional<KeyEvent> breakIn();
    // A character no sequence can hold: the sequence is dropped, and the
    // character is a key of its own.
    std::optional<KeyEvent> abandon(char32_t c);
    std::optional<KeyEvent> pasted(char32_t c);
    void pasteContent(char32_t c);
    void pasteHeldBack();
    KeyEvent endPaste(bool whole);

    MouseReport mouse_;
    PasteMarkers markers_;
    State state_ = State::Ground;
    int bytesLeft_ = 0;      // in FixedBytes
    std::u32string begun_;   // the sequence so far, while it could be the start marker
    Paste paste_;            // in Paste
    std::u32string recent_;  // in Paste: the last characters, as long as the end marker
};
