// Property: whatever the terminal sends, no character of a sequence ever
// comes out as a character key, and every key outside one comes out as
// itself. Written out apart from the reader: a CSI (ESC [, parameters
// 0x30-0x3F, intermediates 0x20-0x2F, then one more character that ends it,
// final or not; a new ESC breaks in), the old mouse report (ESC [ M and three
// characters), the Linux console's ESC [ [ and one, an SS3 (ESC O, any
// parameters 0x30-0x3F, and one character, or a new ESC breaking in), a
// string (ESC and one of ] P X ^ _, up to BEL or ESC \), the same begun by
// their 8-bit forms, an Alt chord (ESC and a character), and what follows
// curses' mouse prefix. A control character or one beyond ASCII inside a CSI
// or an SS3 drops the sequence and is a key of its own. Nothing waiting ends
// only a CSI stopped after an intermediate; the pause ends every sequence
// begun (a lone Escape, a string, a CSI without its final byte), and what
// follows it is read afresh. Each sequence that ends gives exactly one key:
// the keypad's for an SS3 without parameters it knows, otherwise a refused
// one; a key curses decoded outside a sequence comes out as it is. Every
// call returns at once (libFuzzer's -timeout stops one that does not).
//
// With xterm's paste markers, the start marker (ESC [ 200 ~) begins a paste
// and gives no key; no character after it comes out as a key until the
// exact end marker (ESC [ 201 ~), which gives one Paste of what came
// between, whole unless it was longer than PASTE_ROOM or held a key curses
// decoded or its mouse prefix; neither idle nor the pause ends it, a
// silence does, and gives it not whole.
//
// Input: the first byte's low bit picks the mouse report's form, the next
// bit whether the paste markers are known; then 0xFF is nothing waiting
// (idle), 0xFE and a selector curses' mouse prefix, a key it decoded, the
// pause or a silence, anything else characters, UTF-8 decoded where it is
// valid and one code point a byte where it is not.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/key_reader.h"
#include "fuzz/property_check.h"

namespace {

constexpr char32_t ESCAPE = 0x1b;
constexpr std::uint8_t PAUSE = 0xff;
constexpr std::uint8_t CURSES_EVENT = 0xfe;

bool isParameter(char32_t c)
{
    return c >= 0x30 && c <= 0x3f;
}
bool isIntermediate(char32_t c)
{
    return c >= 0x20 && c <= 0x2f;
}
bool isPrintableAscii(char32_t c)
{
    return c >= 0x20 && c <= 0x7e;
}
bool startsString(char32_t c)
{
    return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}
bool isC1StringStart(char32_t c)
{
    return c == 0x90 || c == 0x98 || c == 0x9d || c == 0x9e || c == 0x9f;
}

// Ctrl-L's repaint, written as a key for the grammar's checks.
constexpr Key REPAINT{Key::Kind::Other, '\f'};

// The key a character outside any sequence stands for.
Key groundKey(char32_t c)
{
    if (c == 0x0c) return REPAINT;
    if (c == '\r' || c == '\n') return {Key::Kind::Return};
    if (c == ' ') return {Key::Kind::Space};
    if (c == 127 || c == 8) return {Key::Kind::Backspace};
    if (c == 0x2212) return Key::of('-');
    if (c > ' ' && c < 127) return Key::of(static_cast<char>(c));
    return {Key::Kind::Other};
}

// What the keypad sends after ESC O in application mode.
Key keypadKey(char32_t c)
{
    constexpr char32_t CODES[] = {'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'n', 'k', 'm'};
    constexpr char KEYS[] = "0123456789.+-";
    for (std::size_t i = 0; i < sizeof CODES / sizeof CODES[0]; ++i)
        if (CODES[i] == c) return Key::of(KEYS[i]);
    if (c == 'M') return {Key::Kind::Return};
    return {Key::Kind::Other};
}

// Where the input stands, as the grammar above reads it, and the keys given
// so far for the sequence begun.
class Grammar {
public:
    Grammar(MouseReport mouse, bool pasteMarkers) : mouse_(mouse), pasteMarkers_(pasteMarkers) {}

    void character(char32_t c, const std::optional<Key>& key)
    {
        const bool csiSoFar = state_ == State::Escape || state_ == State::CsiFirst || state_ == State::Csi ||
                              state_ == State::CsiIntermediate;
        if (csiSoFar && isPrintableAscii(c)) sequenceText_ += c;
        switch (state_) {
        case State::Ground:
            return ground(c, key);
        case State::Escape:
            if (c == '[' || c == 'O') return continueSequence(c == '[' ? State::CsiFirst : State::Ss3, key);
            if (startsString(c)) return continueSequence(State::String, key);
            if (c == ESCAPE) return breakIn(key);
            if (!isPrintableAscii(c)) return abandon(c, key);
            return end(key, {Key::Kind::Other});  // an Alt chord
        case State::CsiFirst:
            if (c == 'M') return fixed(3, key);
            if (c == '[') return fixed(1, key);
            [[fallthrough]];
        case State::Csi:
            if (isParameter(c)) return continueSequence(State::Csi, key);
            [[fallthrough]];
        case State::CsiIntermediate:
            if (isIntermediate(c)) return continueSequence(State::CsiIntermediate, key);
            if (c == ESCAPE) return breakIn(key);
            if (!isPrintableAscii(c)) return abandon(c, key);
            return end(key, {Key::Kind::Other});
        case State::Ss3:
            if (c == ESCAPE) return breakIn(key);
            if (!isPrintableAscii(c)) return abandon(c, key);
            if (isParameter(c)) return continueSequence(State::Ss3Parameters, key);
            return end(key, keypadKey(c));
        case State::Ss3Parameters:
            if (c == ESCAPE) return breakIn(key);
            if (!isPrintableAscii(c)) return abandon(c, key);
            if (isParameter(c)) return continueSequence(State::Ss3Parameters, key);
            return end(key, {Key::Kind::Other});
        case State::String:
            if (c == 0x07 || c == 0x9c) return end(key, {Key::Kind::Other});
            return continueSequence(c == ESCAPE ? State::StringEscape : State::String, key);
        case State::StringEscape:
            if (c == '\\') return end(key, {Key::Kind::Other});
            return continueSequence(c == ESCAPE ? State::StringEscape : State::String, key);
        case State::Fixed:
            if (--left_ > 0) return continueSequence(State::Fixed, key);
            return end(key, {Key::Kind::Other});
        }
    }

    void decoded(const Key& given, const std::optional<Key>& key)
    {
        if (state_ == State::Ground) {
            check(key == given, "a key curses decoded outside a sequence comes out as it is");
            return;
        }
        end(key, {Key::Kind::Other});  // it breaks into the sequence
    }

    // A sequence begun and not ended is left: the call can give no key for it.
    void mouseReportStarted()
    {
        keys_ = 0;
        sequenceText_.clear();
        if (mouse_ == MouseReport::ThreeBytes) {
            state_ = State::Fixed;
            left_ = 3;
        } else {
            state_ = State::Csi;
        }
    }

    void idle(const std::optional<Key>& key)
    {
        if (state_ == State::CsiIntermediate) return end(key, {Key::Kind::Other});
        check(!key, "nothing waiting gives a key only after an intermediate");
    }

    void pause(const std::optional<Key>& key)
    {
        if (state_ == State::Ground) {
            check(!key, "the pause outside a sequence gives no key");
            return;
        }
        end(key, {Key::Kind::Other});
    }

    bool inSequence() const { return state_ != State::Ground; }
    bool inPaste() const { return inPaste_; }

    void pasteCharacter(char32_t c, const std::optional<KeyEvent>& event)
    {
        text_ += c;
        tail_ += c;
        if (!tail_.ends_with(PASTE_END)) {
            check(!event, "no character between the paste markers comes out as a key");
            return;
        }
        endPaste(event, text_.substr(0, text_.size() - PASTE_END.size()), !noText_);
    }

    // A key curses decoded, or its mouse prefix, inside a paste: no text,
    // and no end marker runs across it.
    void pasteBreak(const std::optional<KeyEvent>& event)
    {
        check(!event, "a key curses decoded inside a paste is no key");
        noText_ = true;
        tail_.clear();
    }

    void silence(const std::optional<KeyEvent>& event) { endPaste(event, text_, false); }

private:
    static constexpr std::u32string_view PASTE_START = U"\x1b[200~";
    static constexpr std::u32string_view PASTE_END = U"\x1b[201~";

    void endPaste(const std::optional<KeyEvent>& event, const std::u32string& text, bool whole)
    {
        check(event && std::holds_alternative<Paste>(*event), "a paste ends in one Paste");
        const Paste& paste = std::get<Paste>(*event);
        check(paste.text == text.substr(0, PASTE_ROOM), "a paste holds what came between its markers");
        check(paste.whole == (whole && text.size() <= PASTE_ROOM),
              "a paste is whole unless it was too long, held a decoded key, or was cut off");
        inPaste_ = false;
    }

public:
private:
    enum class State {
        Ground,
        Escape,
        CsiFirst,
        Csi,
        CsiIntermediate,
        Ss3,
        Ss3Parameters,
        String,
        StringEscape,
        Fixed
    };

    void ground(char32_t c, const std::optional<Key>& key)
    {
        const State begun = c == ESCAPE          ? State::Escape
                            : c == 0x9b          ? State::CsiFirst
                            : c == 0x8f          ? State::Ss3
                            : isC1StringStart(c) ? State::String
                                                 : State::Ground;
        if (begun != State::Ground) {
            check(!key, "the start of a sequence waits for what follows it");
            state_ = begun;
            keys_ = 0;
            sequenceText_ = begun == State::Escape ? std::u32string(1, ESCAPE) : std::u32string();
            return;
        }
        check(key == groundKey(c), "a character outside a sequence comes out as its key");
    }

    void continueSequence(State next, const std::optional<Key>& key)
    {
        check(!key || key->kind != Key::Kind::Character, "no character of a sequence is a character key");
        check(!key, "a sequence gives its key only when it ends");
        state_ = next;
    }

    void fixed(int count, const std::optional<Key>& key)
    {
        left_ = count;
        continueSequence(State::Fixed, key);
    }

    void end(const std::optional<Key>& key, const Key& expected)
    {
        if (pasteMarkers_ && sequenceText_ == PASTE_START) {
            check(!key, "the paste start marker begins a paste and is no key");
            state_ = State::Ground;
            sequenceText_.clear();
            inPaste_ = true;
            noText_ = false;
            text_.clear();
            tail_.clear();
            return;
        }
        sequenceText_.clear();
        if (key) {
            check(key->kind != Key::Kind::Character || expected.kind == Key::Kind::Character,
                  "no character of a sequence is a character key");
            check(*key == expected, "a sequence ends in the keypad's key or a refused one");
            ++keys_;
        }
        check(keys_ == 1, "each sequence gives exactly one key");
        state_ = State::Ground;
    }

    // A character no sequence can hold: the sequence is dropped, whatever
    // it gave, and the character is read as it comes.
    void abandon(char32_t c, const std::optional<Key>& key)
    {
        state_ = State::Ground;
        sequenceText_.clear();
        ground(c, key);
    }

    // ESC inside a sequence: the sequence ends, and a new one begins.
    void breakIn(const std::optional<Key>& key)
    {
        end(key, {Key::Kind::Other});
        state_ = State::Escape;
        keys_ = 0;
        sequenceText_ = std::u32string(1, ESCAPE);
    }

    MouseReport mouse_;
    bool pasteMarkers_;
    State state_ = State::Ground;
    int keys_ = 0;  // given so far for the sequence begun
    int left_ = 0;  // in Fixed
    std::u32string sequenceText_;  // the ESC [ sequence so far
    bool inPaste_ = false;
    bool noText_ = false;   // the paste held a decoded key
    std::u32string text_;   // all the paste's characters so far
    std::u32string tail_;   // those since the last decoded key
};

// The code point at `data`, UTF-8 where it is valid and the byte itself
// where it is not; `size` is what is left, and `used` comes back set.
char32_t codePoint(const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    const std::uint8_t lead = data[0];
    const std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                               : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xc2 && lead <= 0xdf ? 2
                                                              : 1;
    used = 1;
    if (length == 1 || size < length) return lead;
    char32_t c = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xc0) != 0x80) return lead;
        c = (c << 6) | (data[i] & 0x3f);
    }
    used = length;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const auto mouse = data[0] & 1 ? MouseReport::Parameters : MouseReport::ThreeBytes;
    const bool pasteMarkers = data[0] & 2;
    KeyReader reader(mouse, pasteMarkers ? PasteMarkers{U"\x1b[200~", U"\x1b[201~"} : PasteMarkers{});
    Grammar grammar(mouse, pasteMarkers);
    const auto asKey = [](const std::optional<KeyEvent>& event) -> std::optional<Key> {
        if (!event) return std::nullopt;
        if (std::holds_alternative<Repaint>(*event)) return REPAINT;
        check(std::holds_alternative<Key>(*event), "no paste without paste markers");
        return std::get<Key>(*event);
    };
    for (std::size_t i = 1; i < size;) {
        const bool inPaste = grammar.inPaste();
        if (data[i] == PAUSE) {
            ++i;
            if (inPaste)
                check(!reader.idle(), "nothing waiting does not end a paste");
            else
                grammar.idle(asKey(reader.idle()));
        } else if (data[i] == CURSES_EVENT) {
            const std::uint8_t selector = i + 1 < size ? data[i + 1] : 0;
            i += 2;
            const CursesKey known = selector % 6 == 1   ? CursesKey::Enter
                                    : selector % 6 == 2 ? CursesKey::Backspace
                                                        : CursesKey::Other;
            if (selector % 6 == 0) {
                reader.mouseReportStarted();
                if (inPaste)
                    grammar.pasteBreak(std::nullopt);
                else
                    grammar.mouseReportStarted();
            } else if (selector % 6 == 4) {
                if (inPaste)
                    check(!reader.pause(), "the key pause does not end a paste");
                else
                    grammar.pause(asKey(reader.pause()));
            } else if (selector % 6 == 5) {
                if (inPaste)
                    grammar.silence(reader.silence());
                else
                    grammar.pause(asKey(reader.silence()));  // outside a paste, the same as the pause
            } else if (inPaste) {
                grammar.pasteBreak(reader.decoded(known));
            } else {
                const Key given{known == CursesKey::Enter       ? Key::Kind::Return
                                : known == CursesKey::Backspace ? Key::Kind::Backspace
                                                                : Key::Kind::Other};
                grammar.decoded(given, asKey(reader.decoded(known)));
            }
        } else {
            std::size_t used = 0;
            const char32_t c = codePoint(data + i, size - i, used);
            i += used;
            if (inPaste)
                grammar.pasteCharacter(c, reader.character(c));
            else
                grammar.character(c, asKey(reader.character(c)));
        }
        check(reader.inSequence() == grammar.inSequence(),
              "the reader is inside a sequence when one is begun");
        check(reader.inPaste() == grammar.inPaste(), "the reader is inside a paste when one is begun");
    }
    return 0;
}
