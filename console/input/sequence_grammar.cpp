#include "console/input/sequence_grammar.h"

namespace {

constexpr char32_t ESCAPE = 0x1b;
constexpr char32_t CTRL_L = 0x0c;
constexpr char32_t BELL = 0x07;
constexpr char32_t DEL = 0x7f;
// The 8-bit forms of what ESC and a character begin.
constexpr char32_t C1_DCS = 0x90;
constexpr char32_t C1_SS3 = 0x8f;
constexpr char32_t C1_SOS = 0x98;
constexpr char32_t C1_CSI = 0x9b;
constexpr char32_t C1_ST = 0x9c;
constexpr char32_t C1_OSC = 0x9d;
constexpr char32_t C1_PM = 0x9e;
constexpr char32_t C1_APC = 0x9f;
constexpr Key REFUSED{Key::Kind::Other};
// The old mouse report: ESC [ M, then button, column and row, a byte each.
constexpr int MOUSE_REPORT_BYTES = 3;

bool isParameter(char32_t c)
{
    return c >= 0x30 && c <= 0x3f;
}
bool isIntermediate(char32_t c)
{
    return c >= 0x20 && c <= 0x2f;
}
// What can stand inside a CSI or SS3: a control character or a character
// beyond ASCII cannot, and is a key of its own.
bool isSequenceCharacter(char32_t c)
{
    return c >= 0x20 && c < DEL;
}
// Escape and one of these begins a string (OSC, DCS, SOS, PM, APC) that only
// BEL or the string terminator ends.
bool startsString(char32_t c)
{
    return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

// What the numeric keypad sends in application mode, by the byte after ESC O.
Key keypadKey(char32_t c)
{
    for (const auto& code : KEYPAD_CODES)
        if (static_cast<char32_t>(code.code) == c) return code.key;
    return REFUSED;  // the function keys PF1-PF4 and the like
}

}  // namespace

SequenceGrammar::SequenceGrammar(MouseReport mouse) : mouse_(mouse) {}

bool SequenceGrammar::inCsiOrSs3() const
{
    return state_ == State::CsiFirst || state_ == State::Csi || state_ == State::CsiIntermediate ||
           state_ == State::Ss3 || state_ == State::Ss3Parameters;
}

std::optional<SequenceEvent> SequenceGrammar::end(Key key)
{
    state_ = State::Ground;
    return key;
}

std::optional<SequenceEvent> SequenceGrammar::fixed(int count)
{
    state_ = State::FixedBytes;
    bytesLeft_ = count;
    return std::nullopt;
}

std::optional<SequenceEvent> SequenceGrammar::ground(char32_t c)
{
    state_ = State::Ground;
    switch (c) {
    case ESCAPE:
        state_ = State::Escape;
        return std::nullopt;
    case C1_CSI:
        state_ = State::CsiFirst;
        return std::nullopt;
    case C1_SS3:
        state_ = State::Ss3;
        return std::nullopt;
    case C1_DCS:
    case C1_SOS:
    case C1_OSC:
    case C1_PM:
    case C1_APC:
        state_ = State::String;
        return std::nullopt;
    case CTRL_L:
        return Repaint{};
    default:
        return keyOfCharacter(c);
    }
}

std::optional<SequenceEvent> SequenceGrammar::character(char32_t c)
{
    if (inCsiOrSs3()) {
        if (c == ESCAPE) {  // no sequence ends in ESC: a new one begins
            state_ = State::Escape;
            return REFUSED;
        }
        if (!isSequenceCharacter(c)) return ground(c);
    }
    switch (state_) {
    case State::Ground:
        return ground(c);
    case State::Escape:
        if (c == '[') {
            state_ = State::CsiFirst;
            return std::nullopt;
        }
        if (c == 'O') {
            state_ = State::Ss3;
            return std::nullopt;
        }
        if (startsString(c)) {
            state_ = State::String;
            return std::nullopt;
        }
        if (c == ESCAPE) return REFUSED;  // and the second Escape is begun
        return end(REFUSED);              // an Alt chord
    case State::CsiFirst:
        if (c == 'M') return fixed(MOUSE_REPORT_BYTES);
        if (c == '[') return fixed(1);  // the Linux console's F1 to F5: ESC [ [ and a letter
        [[fallthrough]];
    case State::Csi:
        if (isParameter(c)) {
            state_ = State::Csi;
            return std::nullopt;
        }
        [[fallthrough]];
    case State::CsiIntermediate:
        if (isIntermediate(c)) {
            state_ = State::CsiIntermediate;
            return std::nullopt;
        }
        return end(REFUSED);  // the final byte, 0x40-0x7E
    case State::Ss3:
        if (isParameter(c)) {  // a modifier, as older terminals send it: ESC O 5 C
            state_ = State::Ss3Parameters;
            return std::nullopt;
        }
        return end(keypadKey(c));
    case State::Ss3Parameters:
        if (isParameter(c)) return std::nullopt;
        return end(REFUSED);
    case State::String:
        if (c == BELL || c == C1_ST) return end(REFUSED);
        if (c == ESCAPE) state_ = State::StringEscape;
        return std::nullopt;
    case State::StringEscape:
        if (c == '\\') return end(REFUSED);  // ESC \, the string terminator
        if (c != ESCAPE) state_ = State::String;
        return std::nullopt;
    case State::FixedBytes:
        if (--bytesLeft_ > 0) return std::nullopt;
        return end(REFUSED);
    }
    return end(REFUSED);
}

bool SequenceGrammar::beginsKey(unsigned char byte) const
{
    if (state_ == State::Ground || state_ == State::Escape) return true;
    return inCsiOrSs3() && (byte == ESCAPE || !isSequenceCharacter(byte)) && byte < 0x80;
}

std::optional<SequenceEvent> SequenceGrammar::breakInto(unsigned char byte)
{
    if (!inCsiOrSs3()) return std::nullopt;
    state_ = State::Ground;
    if (byte == ESCAPE) return REFUSED;
    return std::nullopt;
}

std::optional<SequenceEvent> SequenceGrammar::tableKey(Key key)
{
    if (state_ == State::Ground) return key;
    return end(REFUSED);  // an Alt chord
}

void SequenceGrammar::mouseReport()
{
    if (mouse_ == MouseReport::ThreeBytes)
        fixed(MOUSE_REPORT_BYTES);
    else
        state_ = State::Csi;
}

std::optional<SequenceEvent> SequenceGrammar::pasteStart()
{
    if (state_ == State::Ground) return std::nullopt;
    return end(REFUSED);
}

std::optional<SequenceEvent> SequenceGrammar::idle()
{
    // rxvt ends its shifted keys in '$' (ESC [ 3 $): a sequence that stops
    // after an intermediate byte has ended.
    if (state_ == State::CsiIntermediate) return end(REFUSED);
    return std::nullopt;
}

std::optional<SequenceEvent> SequenceGrammar::pause()
{
    if (state_ == State::Ground) return std::nullopt;
    return end(REFUSED);
}
