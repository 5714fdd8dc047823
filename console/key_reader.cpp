#include "console/key_reader.h"

#include <utility>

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
    for (const auto& code : KEYPAD_CODES)
        if (static_cast<char32_t>(code.code) == c) return code.key;
    return REFUSED;  // the function keys PF1-PF4 and the like
}

}  // namespace

Key keyOfCharacter(char32_t c)
{
    switch (c) {
    case '\r':
    case '\n':
        return {Key::Kind::Return};
    case ' ':
        return {Key::Kind::Space};
    case 127:
    case 8:
        return {Key::Kind::Backspace};
    case MINUS_SIGN:
        return Key::of('-');
    default:
        if (c > ' ' && c < 127) return Key::of(static_cast<char>(c));
        return REFUSED;
    }
}

MouseReport mouseReportAfter(std::string_view kmous)
{
    return kmous.ends_with('<') ? MouseReport::Parameters : MouseReport::ThreeBytes;
}

KeyReader::KeyReader(MouseReport mouse, PasteMarkers paste) : mouse_(mouse), markers_(std::move(paste)) {}

std::optional<KeyEvent> KeyReader::finish(Key key)
{
    const bool pasteBegins = !markers_.start.empty() && begun_ == markers_.start;
    begun_.clear();
    if (pasteBegins) {
        state_ = State::Paste;
        paste_ = {};
        recent_.clear();
        return std::nullopt;
    }
    state_ = State::Ground;
    return key;
}

std::optional<KeyEvent> KeyReader::abandon(char32_t c)
{
    begun_.clear();
    return ground(c);
}

std::optional<KeyEvent> KeyReader::breakIn()
{
    const auto refused = finish(REFUSED);
    state_ = State::Escape;
    begun_ = U"\x1b";
    return refused;
}

std::optional<KeyEvent> KeyReader::ground(char32_t c)
{
    state_ = State::Ground;
    switch (c) {
    case ESCAPE:
        state_ = State::Escape;
        begun_ = U"\x1b";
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

std::optional<KeyEvent> KeyReader::character(char32_t c)
{
    if (state_ == State::Ground) return ground(c);
    if (state_ == State::Paste) return pasted(c);
    // Inside an escape or control sequence: an Escape begins a new one (no
    // sequence ends in ESC), and a character no sequence can hold is a key.
    if (state_ == State::Escape || state_ == State::CsiFirst || state_ == State::Csi ||
        state_ == State::CsiIntermediate || state_ == State::Ss3 || state_ == State::Ss3Parameters) {
        if (c == ESCAPE) return breakIn();
        if (!isSequenceCharacter(c)) return abandon(c);
        if (begun_.size() <= markers_.start.size()) begun_ += c;
    }
    return inSequence(c);
}

std::optional<KeyEvent> KeyReader::inSequence(char32_t c)
{
    switch (state_) {
    case State::Ground:
    case State::Paste:
        break;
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

// The last characters are held back until they are known not to be the
// end marker's; what is pushed out before them is content.
std::optional<KeyEvent> KeyReader::pasted(char32_t c)
{
    recent_ += c;
    if (recent_ == markers_.end) return endPaste(true);
    if (recent_.size() >= markers_.end.size()) {
        pasteContent(recent_.front());
        recent_.erase(0, 1);
    }
    return std::nullopt;
}

void KeyReader::pasteContent(char32_t c)
{
    if (paste_.text.size() < PASTE_ROOM)
        paste_.text += c;
    else
        paste_.whole = false;
}

// What was held back is content after all: no end marker followed it.
void KeyReader::pasteHeldBack()
{
    for (const char32_t c : recent_) pasteContent(c);
    recent_.clear();
}

KeyEvent KeyReader::endPaste(bool whole)
{
    if (!whole) pasteHeldBack();
    Paste paste = std::move(paste_);
    paste.whole = paste.whole && whole;
    paste_ = {};
    recent_.clear();
    state_ = State::Ground;
    return paste;
}

std::optional<KeyEvent> KeyReader::decoded(CursesKey key)
{
    if (state_ == State::Paste) {
        // A key the terminal database knows, inside a paste: no text.
        pasteHeldBack();
        paste_.whole = false;
        return std::nullopt;
    }
    if (state_ == State::Ground) {
        switch (key) {
        case CursesKey::Enter:
            return Key{Key::Kind::Return};
        case CursesKey::Backspace:
            return Key{Key::Kind::Backspace};
        case CursesKey::Other:
            return REFUSED;
        }
    }
    // Escape and a key curses knows (Alt with a function key), or a known
    // key breaking into a sequence: one refused key all the same.
    return finish(REFUSED);
}

void KeyReader::mouseReportStarted()
{
    if (state_ == State::Paste) {
        pasteHeldBack();
        paste_.whole = false;
        return;
    }
    begun_.clear();
    if (mouse_ == MouseReport::ThreeBytes) {
        state_ = State::FixedBytes;
        bytesLeft_ = MOUSE_REPORT_BYTES;
    } else {
        state_ = State::Csi;
    }
}

std::optional<KeyEvent> KeyReader::idle()
{
    // rxvt ends its shifted keys in '$' (ESC [ 3 $): a sequence that stops
    // after an intermediate byte has ended.
    if (state_ == State::CsiIntermediate) return finish(REFUSED);
    return std::nullopt;
}

std::optional<KeyEvent> KeyReader::pause()
{
    if (!inSequence()) return std::nullopt;
    return finish(REFUSED);
}

std::optional<KeyEvent> KeyReader::silence()
{
    if (state_ == State::Paste) return endPaste(false);
    return pause();
}
