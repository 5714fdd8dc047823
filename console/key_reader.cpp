#include "console/key_reader.h"

namespace {

constexpr char32_t ESCAPE = 0x1b;
constexpr char32_t CTRL_L = 0x0c;
constexpr char32_t MINUS_SIGN = 0x2212;
constexpr char32_t BELL = 0x07;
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
// What can stand inside a sequence: a control character or a character
// beyond ASCII cannot, and is a key of its own.
bool isSequenceCharacter(char32_t c)
{
    return c >= 0x20 && c <= 0x7e;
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
    if (c >= 'p' && c <= 'y') return Key::of(static_cast<char>('0' + (c - 'p')));
    switch (c) {
    case 'n':
        return Key::of('.');
    case 'k':
        return Key::of('+');
    case 'm':
        return Key::of('-');
    case 'M':
        return {Key::Kind::Return};
    default:
        return REFUSED;  // the keypad's * / , = and the function keys PF1-PF4
    }
}

}  // namespace

std::optional<Key> KeyReader::finish(Key key)
{
    state_ = State::Ground;
    return key;
}

std::optional<Key> KeyReader::abandon(char32_t c)
{
    return ground(c);
}

std::optional<Key> KeyReader::breakIn()
{
    const auto refused = finish(REFUSED);
    state_ = State::Escape;
    return refused;
}

std::optional<Key> KeyReader::ground(char32_t c)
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
    case '\r':
    case '\n':
        return Key{Key::Kind::Return};
    case ' ':
        return Key{Key::Kind::Space};
    case 127:
    case 8:
        return Key{Key::Kind::Backspace};
    case CTRL_L:
        return Key{Key::Kind::Repaint};
    case MINUS_SIGN:
        return Key::of('-');
    default:
        if (c > ' ' && c < 127) return Key::of(static_cast<char>(c));
        return REFUSED;
    }
}

std::optional<Key> KeyReader::character(char32_t c)
{
    // Inside an escape or control sequence: an Escape begins a new one (no
    // sequence ends in ESC), and a character no sequence can hold is a key.
    if (state_ == State::Escape || state_ == State::CsiFirst || state_ == State::Csi ||
        state_ == State::CsiIntermediate || state_ == State::Ss3 || state_ == State::Ss3Parameters) {
        if (c == ESCAPE) return breakIn();
        if (!isSequenceCharacter(c)) return abandon(c);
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
        return finish(REFUSED);  // an Alt chord
    case State::CsiFirst:
        if (c == 'M') {
            state_ = State::FixedBytes;
            bytesLeft_ = MOUSE_REPORT_BYTES;
            return std::nullopt;
        }
        if (c == '[') {  // the Linux console's F1 to F5: ESC [ [ and a letter
            state_ = State::FixedBytes;
            bytesLeft_ = 1;
            return std::nullopt;
        }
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
        return finish(REFUSED);  // the final byte, 0x40-0x7E
    case State::Ss3:
        if (isParameter(c)) {  // a modifier, as older terminals send it: ESC O 5 C
            state_ = State::Ss3Parameters;
            return std::nullopt;
        }
        return finish(keypadKey(c));
    case State::Ss3Parameters:
        if (isParameter(c)) return std::nullopt;
        return finish(REFUSED);
    case State::String:
        if (c == BELL || c == C1_ST) return finish(REFUSED);
        if (c == ESCAPE) state_ = State::StringEscape;
        return std::nullopt;
    case State::StringEscape:
        if (c == '\\') return finish(REFUSED);  // ESC \, the string terminator
        if (c != ESCAPE) state_ = State::String;
        return std::nullopt;
    case State::FixedBytes:
        if (--bytesLeft_ > 0) return std::nullopt;
        return finish(REFUSED);
    }
    return REFUSED;
}

std::optional<Key> KeyReader::decoded(const Key& key)
{
    if (state_ == State::Ground) return key;
    // Escape and a key curses knows (Alt with a function key), or a known
    // key breaking into a sequence: one refused key all the same.
    return finish(REFUSED);
}

void KeyReader::mouseReportStarted()
{
    if (mouse_ == MouseReport::ThreeBytes) {
        state_ = State::FixedBytes;
        bytesLeft_ = MOUSE_REPORT_BYTES;
    } else {
        state_ = State::Csi;
    }
}

std::optional<Key> KeyReader::idle()
{
    // rxvt ends its shifted keys in '$' (ESC [ 3 $): a sequence that stops
    // after an intermediate byte has ended.
    if (state_ == State::CsiIntermediate) return finish(REFUSED);
    return std::nullopt;
}

std::optional<Key> KeyReader::pause()
{
    if (!inSequence()) return std::nullopt;
    return finish(REFUSED);
}
