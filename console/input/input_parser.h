#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/character_decoder.h"
#include "console/input/character_set.h"
#include "console/input/input_event.h"
#include "console/input/key_lookup.h"
#include "console/input/input_event.h"
#include "console/input/key_meanings.h"
#include "console/input/key_table.h"
#include "console/input/sequence_grammar.h"
#include "console/input/terminal_characters.h"
#include "console/input/utf8_decoder.h"

// Long enough for any link to bring the next part of a paste: a paste whose
// end marker has not come after this is cut off.
constexpr std::chrono::milliseconds PASTE_SILENCE{2000};

// Everything about input, from the terminal's bytes to events: fed the
// bytes of each read with the time they came, and told when its deadline
// has passed. Pure: no clock, no I/O, no curses.
//
// | bytes, where a key may begin            | event                        |
// |-----------------------------------------|------------------------------|
// | the terminal's interrupt, quit, suspend | TerminalSignal SIGINT,       |
// |   character (Ctrl-C, Ctrl-\, Ctrl-Z as  |   SIGQUIT, SIGTSTP           |
// |   a rule), outside a paste and a        |                              |
// |   string (one that breaks into a CSI    |                              |
// |   or SS3 drops it; a lone Escape before |                              |
// |   it is one refused key)                |                              |
// | a string of the key table, the longest  | its key: kent Return, kbs    |
// |   that matches (key_table.h)            |   Backspace, the keypad's    |
// |                                         |   codes theirs, others Other |
// | the table's mouse prefix and the report | Other                        |
// | the paste start marker, content, the    | one Paste                    |
// |   exact end marker                      |                              |
// | after a lone Escape, any of these keys  | Other (one Alt chord)        |
// | anything else                           | the ECMA-48 grammar          |
// |                                         |   (sequence_grammar.h)       |
// | a character of the locale's encoding    | keyOfCharacter: CR and LF    |
// |   (UTF-8 under CharacterSet::Utf8)      |   Return, DEL and Ctrl-H     |
// |                                         |   Backspace, U+2212 '-',     |
// |                                         |   beyond ASCII Other;        |
// |                                         |   Ctrl-L Repaint             |
// | bytes that are no character             | Other, one for what was      |
// |                                         |   begun; a byte that cannot  |
// |                                         |   continue it is read again  |
//
// The one deadline: while something is unfinished, the escape delay after
// the last byte (a lone Escape, a table's string that a longer one begins
// with, a sequence without its final byte, a string, a character begun),
// PASTE_SILENCE after it inside a paste; none when nothing is unfinished.
// When it has passed, what has come is one refused key (or the table's key
// it is exactly), and a paste ends cut off, not whole. The parts of one key
// that come within the pause of each other are one key, however the reads
// split them. Bytes fed at or after the deadline come after the pause.
//
// The end of a block of bytes is no pause; it only ends a CSI stopped
// after an intermediate byte (rxvt's ESC [ 3 $).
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

    // The bytes of one read, come at `when` (no earlier than the last).
    std::vector<InputEvent> feed(std::string_view bytes, Clock::time_point when);
    // When what is unfinished ends if nothing more comes; none when nothing is.
    std::optional<Clock::time_point> deadline() const;
    // Ends what is unfinished when `now` is at or past the deadline;
    // nothing otherwise.
    std::vector<InputEvent> expire(Clock::time_point now);

private:
    using Events = std::vector<InputEvent>;
    void take(unsigned char byte, Events& events);
    // The table's string begun in pending_: waits while a longer string
    // may follow, unless `final`, then takes the longest that matches.
    void resolvePending(bool final, Events& events);
    void meaningOf(const KeyLookup::Entry& entry, Events& events);
    void decode(unsigned char byte, Events& events);
    // The character `byte` completes, or U+FFFD for bytes that are no
    // character; `readAgain` when the byte broke off a character begun and
    // may begin one of its own.
    struct Decoded {
        std::optional<char32_t> character;
        bool readAgain = false;
    };
    Decoded decoded(unsigned char byte);
    CharacterDecoder::Result decodeStep(unsigned char byte, char32_t& c);
    bool decoderPending() const;
    void resetDecoder();
    std::optional<int> signalOf(unsigned char byte) const;
    static void emit(const std::optional<SequenceEvent>& event, Events& events);
    // The paste's bytes from the start of `bytes`; returns how many it took.
    std::size_t takePasted(std::string_view bytes, Events& events);
    void pasteByte(unsigned char byte, Events& events);
    void pasteContent(unsigned char byte);
    void pasteCharacter(char32_t c);
    void endPaste(bool whole, Events& events);

    KeyLookup lookup_;
    SequenceGrammar grammar_;
    std::string pasteEnd_;
    TerminalCharacters terminal_;
    std::chrono::milliseconds escapeDelay_;
    CharacterSet characterSet_;
    CharacterDecoder localeDecoder_;
    Utf8Decoder utf8Decoder_;
    std::string pending_;  // a table's string begun
    bool inPaste_ = false;
    Paste paste_;
    std::size_t endMatched_ = 0;  // bytes of the end marker read, held back
    std::vector<std::size_t> endBorder_;  // by bytes matched less one: where a broken match goes on
    std::optional<Clock::time_point> lastByte_;
};
