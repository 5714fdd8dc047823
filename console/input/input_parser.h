#pragma once

// The one input state machine: the terminal's bytes in, events out.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/character_decoder.h"
#include "console/input/input_event.h"
#include "console/input/key_lookup.h"
#include "console/input/key_meanings.h"
#include "console/input/key_table.h"
#include "console/input/paste_reader.h"
#include "console/input/terminal_characters.h"

// Long enough for any link to bring the next part of a paste: a paste whose
// end marker has not come after this is cut off.
constexpr std::chrono::milliseconds PASTE_SILENCE{2000};

// The one input state machine, from the terminal's bytes to events: fed the
// bytes of each read with the time they came, and told when the terminal
// has been silent past its deadline. Pure: no clock, no I/O, no terminal library.
//
// | bytes, where a key may begin            | event                        |
// |-----------------------------------------|------------------------------|
// | the terminal's interrupt, quit, suspend | TerminalSignal SIGINT,       |
// |   character (Ctrl-C, Ctrl-\, Ctrl-Z as  |   SIGQUIT, SIGTSTP           |
// |   a rule), outside a paste and a string |                              |
// | a string of the key table, the longest  | its key: kent Return, kbs    |
// |   that matches (key_table.h)            |   Backspace, the keypad's    |
// |                                         |   codes theirs, others Other |
// | the table's mouse prefix, then three    | Other                        |
// |   raw bytes (ESC [ M) or SGR parameters |                              |
// |   (ESC [ <)                             |                              |
// | the paste start marker, content, the    | one Paste                    |
// |   exact end marker                      |                              |
// | ESC [ params 0x30-3F, inter. 0x20-2F,   | Other                        |
// |   final 0x40-7E (CSI); or nothing after |                              |
// |   an intermediate at a read's end       |                              |
// |   (rxvt's ESC [ 3 $)                    |                              |
// | ESC [ M and three bytes (old mouse)     | Other                        |
// | ESC [ [ and one byte (Linux console)    | Other                        |
// | ESC O p..y, n, k, m, M (keypad, SS3)    | 0..9, '.', '+', '-', Return  |
// | ESC O, parameters, any other byte       | Other                        |
// | ESC ] P X ^ _ (OSC, DCS ...) up to BEL  | Other                        |
// |   or ESC \                              |                              |
// | the same begun in 8 bits (0x9B, 0x9D..) | the same                     |
// | ESC and any other character or key with | Other (an Alt chord: Alt+    |
// |   it, a control character included; ESC |   Return and Alt+Backspace   |
// |   ESC: one, and an Escape begun         |   too)                       |
// | an Escape breaking into a CSI or SS3    | Other, and an Escape begun   |
// | a control character or a byte beyond    | the sequence dropped, what   |
// |   ASCII breaking into a CSI or SS3      |   broke in read as a key     |
// | Ctrl-L                                  | Repaint                      |
// | a character of the locale's encoding    | keyOfCharacter: CR and LF    |
// |   (UTF-8 under CharacterSet::Utf8)      |   Return, DEL and Ctrl-H     |
// |                                         |   Backspace, U+2212 '-',     |
// |                                         |   beyond ASCII Other         |
// | bytes that are no character             | Other, one for what was      |
// |                                         |   begun; a byte that cannot  |
// |                                         |   continue it is read again  |
//
// The one deadline: while something is unfinished, the escape delay after
// the last byte (a lone Escape, a table's string that a longer one begins
// with, a sequence without its final byte, a string, a character begun),
// PASTE_SILENCE after it inside a paste; none when nothing is unfinished.
// Only expire() ends what is unfinished, and its caller calls it only once
// it has found the terminal silent at the deadline: bytes fed are never
// taken for a pause, however late they are fed, so that time the program
// spent stopped or unscheduled never splits a key. Expired, what has come
// is one refused key (or the table's key it is exactly), and a paste ends
// cut off, not whole.
//
// Inside a paste nothing is a key: every byte up to the exact end marker is
// content, control characters and Escape included (Ctrl-C is a character
// there, never a signal), decoded as characters. The paste is whole unless
// it was more than PASTE_ROOM characters or was cut off by the silence.
class InputParser {
public:
    using Clock = std::chrono::steady_clock;

    // `paste` empty: the terminal has no bracketed paste.
    InputParser(const KeyTable& table, const PasteMarkers& paste, TerminalCharacters terminal,
                std::chrono::milliseconds escapeDelay, CharacterSet characters);

    // The bytes of one read, come at `when` (no earlier than the last);
    // the events they make are added to `events`.
    void feed(std::string_view bytes, Clock::time_point when, std::vector<InputEvent>& events);
    std::vector<InputEvent> feed(std::string_view bytes, Clock::time_point when)
    {
        std::vector<InputEvent> events;
        feed(bytes, when, events);
        return events;
    }
    // When what is unfinished ends if nothing more comes; none when nothing is.
    std::optional<Clock::time_point> deadline() const;
    // The terminal was silent until `now`: ends what is unfinished when
    // `now` is at or past the deadline; nothing otherwise.
    void expire(Clock::time_point now, std::vector<InputEvent>& events);
    std::vector<InputEvent> expire(Clock::time_point now)
    {
        std::vector<InputEvent> events;
        expire(now, events);
        return events;
    }
    // The terminal's signal characters from now on.
    void setTerminalCharacters(TerminalCharacters terminal) { terminal_ = terminal; }

private:
    // Named after what the terminal is sending.
    enum class State {
        Ground,           // nothing begun
        Escape,           // ESC, nothing after it yet
        KeyString,        // the beginning of a string of the key table (held_)
        Character,        // the first bytes of a character
        Csi,              // ESC [ and nothing after it ...
        CsiParameters,    // ... its parameter bytes ...
        CsiIntermediate,  // ... its intermediate bytes
        Ss3,              // ESC O
        Ss3Parameters,    // ESC O and a modifier
        String,           // OSC, DCS and the like: up to BEL or the terminator
        StringEscape,     // ESC inside a string
        RawBytes,         // a fixed count of raw bytes still to come (a mouse report)
        Paste,            // between the paste markers
    };
    void step(unsigned char byte);
    void keyStart(unsigned char byte);
    void notInTable(unsigned char byte);
    void character(char32_t c);
    void escaped(char32_t c);
    void csi(char32_t c);
    void ss3(char32_t c);
    void string(char32_t c);
    void heldAt(KeyLookup::Node node);
    void resolveHeld(bool final);
    void tableEntry(KeyLookup::Node node);
    // Ends the key begun: `key` given, the state Ground.
    void end(Key key)
    {
        state_ = State::Ground;
        out_.emplace_back(key);
    }
    void rawBytes(int count)
    {
        state_ = State::RawBytes;
        bytesLeft_ = count;
    }
    // The paste's bytes from bytes[at], which goes on past them.
    void pasted(std::string_view bytes, std::size_t& at);
    void endPaste(bool markerCame);

    KeyLookup lookup_;
    PasteReader paste_;
    TerminalCharacters terminal_;
    std::chrono::milliseconds escapeDelay_;
    CharacterDecoder decoder_;
    MouseReport mouse_;
    State state_ = State::Ground;
    bool afterEscape_ = false;  // KeyString and Character: an Escape came before (Alt)
    // KeyString: the bytes held, the node of the table's strings that begin
    // with them, and the longest string that they begin with.
    std::string held_;
    KeyLookup::Node node_ = KeyLookup::NO_NODE;
    struct Match {
        KeyLookup::Node node = KeyLookup::NO_NODE;
        std::size_t length = 0;
    };
    Match match_;
    int bytesLeft_ = 0;  // RawBytes
    std::optional<Clock::time_point> lastByte_;
    std::vector<InputEvent> out_;  // the caller's events, while a feed or expire is under way
};
