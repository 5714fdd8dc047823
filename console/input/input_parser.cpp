#include "console/input/input_parser.h"

#include <cstring>
#include <utility>

#include "console/input/ecma48.h"

using namespace ecma48;

namespace {

constexpr Key REFUSED{Key::Kind::Other};
// The old mouse report: ESC [ M, then button, column and row, a byte each.
constexpr int MOUSE_REPORT_BYTES = 3;

}  // namespace

InputParser::InputParser(const KeyTable& table, const PasteMarkers& paste, TerminalCharacters terminal,
                         std::chrono::milliseconds escapeDelay, CharacterSet characters)
    : lookup_(table, paste.end.empty() ? std::string() : paste.start),
      paste_(paste.start.empty() ? std::string() : paste.end, characters),
      terminal_(terminal),
      escapeDelay_(escapeDelay),
      decoder_(characters),
      mouse_(mouseReportAfter(table.mousePrefix))
{
}

void InputParser::feed(std::string_view bytes, Clock::time_point when, std::vector<InputEvent>& events)
{
    if (bytes.empty()) return;
    out_.swap(events);  // the events go straight to the caller's, its room kept
    lastByte_ = when;
    for (std::size_t i = 0; i < bytes.size();) {
        if (state_ == State::Paste) {
            pasted(bytes, i);
        } else {
            step(static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    // rxvt ends its shifted keys in '$' (ESC [ 3 $): a sequence that stops
    // after an intermediate byte at the end of a read has ended.
    if (state_ == State::CsiIntermediate) end(REFUSED);
    out_.swap(events);
}

std::optional<InputParser::Clock::time_point> InputParser::deadline() const
{
    if (!lastByte_ || state_ == State::Ground) return std::nullopt;
    return *lastByte_ + (state_ == State::Paste ? PASTE_SILENCE : escapeDelay_);
}

void InputParser::expire(Clock::time_point now, std::vector<InputEvent>& events)
{
    const auto due = deadline();
    if (!due || now < *due) return;
    out_.swap(events);
    if (state_ == State::Paste) {
        endPaste(false);  // cut off
    } else {
        if (state_ == State::KeyString) resolveHeld(true);
        if (state_ == State::Character) {
            decoder_.reset();  // a character begun and never ended
            character(REPLACEMENT_CHARACTER);
        }
        // Whatever is begun still, unless the table's string was the paste's start marker.
        if (state_ != State::Ground && state_ != State::Paste) end(REFUSED);
    }
    out_.swap(events);
}

// One byte's way: by what the terminal is sending.
void InputParser::step(unsigned char byte)
{
    switch (state_) {
    case State::Ground:
    case State::Escape:
        keyStart(byte);
        return;
    case State::KeyString:
        held_ += static_cast<char>(byte);
        heldAt(lookup_.next(node_, byte));
        return;
    case State::RawBytes:
        if (--bytesLeft_ == 0) end(REFUSED);
        return;
    case State::Csi:
    case State::CsiParameters:
    case State::CsiIntermediate:
    case State::Ss3:
    case State::Ss3Parameters:
        if (isSequenceCharacter(byte)) {
            state_ == State::Ss3 || state_ == State::Ss3Parameters ? ss3(byte) : csi(byte);
            return;
        }
        // No sequence holds it: an Escape begins a new one, and anything
        // else is read as a key of its own, the sequence dropped.
        state_ = State::Ground;
        if (byte == ESCAPE) out_.emplace_back(REFUSED);
        keyStart(byte);
        return;
    case State::Character:
    case State::String:
    case State::StringEscape: {
        // What was begun and broken off is one refused character (content,
        // in a string); the byte may begin one of its own, or a key.
        bool readAgain = false;
        if (const auto c = decoder_.decode(byte, readAgain))
            state_ == State::Character ? character(*c) : string(*c);
        if (readAgain) step(byte);
        return;
    }
    case State::Paste:  // fed a byte at a time only after the start marker's string
        std::size_t at = 0;
        pasted(std::string_view(reinterpret_cast<const char*>(&byte), 1), at);
        return;
    }
}

// Where a key may begin: at ground, or after a lone Escape.
void InputParser::keyStart(unsigned char byte)
{
    if (const auto signal = terminal_.signalOf(byte)) {
        // As the terminal would, even just after an Escape, which is then
        // a refused key of its own.
        if (state_ == State::Escape) end(REFUSED);
        out_.emplace_back(TerminalSignal{*signal, terminal_.discardInput});
        return;
    }
    if (const KeyLookup::Node node = lookup_.start(byte); node != KeyLookup::NO_NODE) {
        afterEscape_ = state_ == State::Escape;
        state_ = State::KeyString;
        held_.assign(1, static_cast<char>(byte));
        heldAt(node);
        return;
    }
    notInTable(byte);
}

// A byte at ground or after an Escape that begins no string of the table.
void InputParser::notInTable(unsigned char byte)
{
    bool readAgain = false;  // never: no character is begun here
    if (const auto c = decoder_.decode(byte, readAgain)) {
        character(*c);
    } else {
        afterEscape_ = state_ == State::Escape;
        state_ = State::Character;
    }
}

// A whole character where a key may begin.
void InputParser::character(char32_t c)
{
    if (state_ == State::Character) state_ = afterEscape_ ? State::Escape : State::Ground;
    if (state_ == State::Escape) {
        escaped(c);
        return;
    }
    switch (c) {
    case ESCAPE:
        state_ = State::Escape;
        return;
    case C1_CSI:
        state_ = State::Csi;
        return;
    case C1_SS3:
        state_ = State::Ss3;
        return;
    case CTRL_L:
        out_.emplace_back(Repaint{});
        return;
    default:
        if (isC1String(c)) {
            state_ = State::String;
            return;
        }
        out_.emplace_back(keyOfCharacter(c));
    }
}

// The character after a lone Escape.
void InputParser::escaped(char32_t c)
{
    if (c == '[') {
        state_ = State::Csi;
    } else if (c == 'O') {
        state_ = State::Ss3;
    } else if (startsString(c)) {
        state_ = State::String;
    } else if (c == ESCAPE) {
        out_.emplace_back(REFUSED);  // and the second Escape is begun
    } else {
        end(REFUSED);  // an Alt chord
    }
}

void InputParser::csi(char32_t c)
{
    if (state_ == State::Csi && c == 'M') return rawBytes(MOUSE_REPORT_BYTES);
    if (state_ == State::Csi && c == '[')
        return rawBytes(1);  // the Linux console's F1 to F5: ESC [ [ and a letter
    if (isParameter(c) && state_ != State::CsiIntermediate) {
        state_ = State::CsiParameters;
    } else if (isIntermediate(c)) {
        state_ = State::CsiIntermediate;
    } else {
        end(REFUSED);  // the final byte, 0x40-0x7E
    }
}

void InputParser::ss3(char32_t c)
{
    if (isParameter(c)) {  // a modifier, as older terminals send it: ESC O 5 C
        state_ = State::Ss3Parameters;
    } else {
        end(state_ == State::Ss3 ? keyOfKeypadCode(c) : REFUSED);
    }
}

void InputParser::string(char32_t c)
{
    if (state_ == State::StringEscape) {
        if (c == '\\') return end(REFUSED);  // ESC \, the string terminator
        if (c != ESCAPE) state_ = State::String;
        return;
    }
    if (c == BELL || c == C1_ST) return end(REFUSED);
    if (c == ESCAPE) state_ = State::StringEscape;
}

// The bytes held lead to `node` of the table's strings (NO_NODE: to none).
void InputParser::heldAt(KeyLookup::Node node)
{
    node_ = node;
    if (node_ != KeyLookup::NO_NODE && lookup_.meaning(node_) != KeyLookup::Meaning::None)
        match_ = {node_, held_.size()};
    resolveHeld(false);
}

// The table's string begun in held_: waits while a longer string may
// follow, unless `final`, then takes the longest that matches.
void InputParser::resolveHeld(bool final)
{
    while (state_ == State::KeyString) {
        if (!final && node_ != KeyLookup::NO_NODE && lookup_.continues(node_)) return;
        const std::string bytes = std::move(held_);
        held_.clear();
        state_ = afterEscape_ ? State::Escape : State::Ground;
        std::size_t used = 1;
        if (const Match match = std::exchange(match_, {}); match.length > 0) {
            used = match.length;
            tableEntry(match.node);
        } else {
            notInTable(static_cast<unsigned char>(bytes.front()));
        }
        // What followed is read afresh: it may begin a string of its own.
        for (std::size_t i = used; i < bytes.size(); ++i) step(static_cast<unsigned char>(bytes[i]));
        if (!final) return;
    }
}

void InputParser::tableEntry(KeyLookup::Node node)
{
    switch (lookup_.meaning(node)) {
    case KeyLookup::Meaning::None:
        return;
    case KeyLookup::Meaning::Key:
        end(state_ == State::Ground ? lookup_.key(node) : REFUSED);  // after an Escape, an Alt chord
        return;
    case KeyLookup::Meaning::MousePrefix:  // an Escape before it is dropped
        if (mouse_ == MouseReport::ThreeBytes)
            rawBytes(MOUSE_REPORT_BYTES);
        else
            state_ = State::CsiParameters;
        return;
    case KeyLookup::Meaning::PasteStart:
        if (state_ == State::Escape) out_.emplace_back(REFUSED);
        state_ = State::Paste;
        return;
    }
}

void InputParser::pasted(std::string_view bytes, std::size_t& at)
{
    const auto [taken, ended] = paste_.take(bytes.substr(at));
    at += taken;
    if (ended) endPaste(true);
}

void InputParser::endPaste(bool markerCame)
{
    state_ = State::Ground;
    out_.push_back(paste_.end(markerCame));
}
