#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

// Feeds a script to a fresh reader and writes down the keys it gives, one
// letter or character a key: the character itself for a character key,
// R Return, S Space, B Backspace, L Repaint, x a refused key. In the
// script, '|' stands for nothing more waiting, '=' for the pause (the escape delay) passing, '@' for
// curses' mouse prefix and '^' for a key curses decoded itself (an arrow).
// With paste markers, a paste is written P(text), or p(text) when it is
// not whole, and '~' in the script (after the CSI's) stands for silence.
std::string keysOf(std::u32string_view script, MouseReport mouse = MouseReport::ThreeBytes,
                   PasteMarkers markers = {})
{
    KeyReader reader(mouse, markers);
    std::string out;
    const auto note = [&](const std::optional<KeyEvent>& event) {
        if (!event) return;
        if (std::holds_alternative<Repaint>(*event)) {
            out += 'L';
            return;
        }
        if (const Paste* paste = std::get_if<Paste>(&*event)) {
            out += paste->whole ? "P(" : "p(";
            for (const char32_t c : paste->text) out += c < 0x80 ? static_cast<char>(c) : '?';
            out += ')';
            return;
        }
        const Key* key = std::get_if<Key>(&*event);
        switch (key->kind) {
        case Key::Kind::Character:
            out += key->character;
            break;
        case Key::Kind::Return:
            out += 'R';
            break;
        case Key::Kind::Space:
            out += 'S';
            break;
        case Key::Kind::Backspace:
            out += 'B';
            break;
        case Key::Kind::Other:
            out += 'x';
            break;
        }
    };
    for (const char32_t c : script) {
        if (c == U'|')
            note(reader.idle());
        else if (c == U'=')
            note(reader.pause());
        else if (c == U'@')
            reader.mouseReportStarted();
        else if (c == U'^')
            note(reader.decoded(CursesKey::Other));
        else if (c == U'\u00b6')
            note(reader.silence());
        else
            note(reader.character(c));
    }
    note(reader.idle());
    return out;
}

struct Case {
    const char* name;
    std::u32string_view script;
    const char* keys;
};

void expectKeys(std::span<const Case> cases, const PasteMarkers& markers = {})
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(c.script, MouseReport::ThreeBytes, markers), c.keys);
    }
}

TEST(KeyReader, EverySequenceIsOneRefusedKey)
{
    const Case cases[] = {
        {"plain characters", U"1.5e-3", "1.5e-3"},
        {"End as tmux sends it", U"1\x1b[4~2", "1x2"},
        {"Ctrl-Right", U"1\x1b[1;5C2", "1x2"},
        {"F13 with its modifier", U"1\x1b[1;2P2", "1x2"},
        {"F20", U"1\x1b[19;2~2", "1x2"},
        {"the Menu key", U"1\x1b[29~2", "1x2"},
        {"an intermediate byte", U"1\x1b[ q2", "1x2"},
        {"SS3 function key", U"1\x1bOP2", "1x2"},
        {"Alt and a digit",
         U"1\x1b"
         U"52",
         "1x2"},
        {"Alt and a letter", U"1\x1bx2", "1x2"},
        {"focus in and out", U"1\x1b[I\x1b[O2", "1xx2"},
        {"old mouse report", U"1\x1b[M !!2", "1x2"},
        {"old mouse report with digit bytes",
         U"1\x1b[M123"
         U"2",
         "1x2"},
        {"mouse report after curses' prefix", U"1@ 5!2", "1x2"},
        {"Linux console F1", U"1\x1b[[A2", "1x2"},
        {"bracketed paste", U"1\x1b[200~34\x1b[201~2", "1x34x2"},
        {"lone Escape", U"1\x1b=2", "1x2"},
        {"Escape twice", U"1\x1b\x1b=2", "1xx2"},
        {"Delete split within the pause", U"1\x1b|[3~2", "1x2"},
        {"keypad Enter split within the pause", U"1\x1b|OM2", "1R2"},
        {"after the pause the rest of a split Delete is keys of its own", U"1\x1b=[3~2", "1x[3~2"},
        {"later characters after a lone Escape are keys", U"\x1b=12", "x12"},
        {"a new sequence breaks into one", U"1\x1b[1\x1b[A2", "1xx2"},
        {"a control character inside a sequence is a key of its own", U"1\x1b[1\r2", "1R2"},
        {"a window title reply (OSC)", U"1\x1b]0;title\a2", "1x2"},
        {"a DCS reply ended by ESC \\", U"1\x1bP1$r0m\x1b\\2", "1x2"},
        {"8-bit CSI", U"1\u009b1~2", "1x2"},
        {"8-bit OSC and terminator", U"1\u009d0;t\u009c2", "1x2"},
        {"the pause ends a string", U"1\x1b]0;t=2", "1x2"},
        {"a new sequence breaks into SS3", U"1\x1bO\x1b[1;5P2", "1xx2"},
        {"a new sequence breaks into a split SS3", U"\x1b|O\x1b=4", "xx4"},
        {"Alt with a key curses knows", U"1\x1b^2", "1x2"},
        {"SS3 with a modifier", U"1\x1bO2E\x1bO5C2", "1xx2"},
        {"rxvt's Shift-Delete ends in an intermediate", U"1\x1b[3$|5", "1x5"},
        {"the pause ends a split sequence", U"1\x1b[1=2", "1x2"},
        {"after the pause a lone Escape joins nothing", U"\x1b|=[O", "x[O"},
        {"Escape, [ and 0 each after the pause", U"\x1b=[=0", "x[0"},
        {"a known key stands alone", U"1^2", "1x2"},
    };
    expectKeys(cases);
}

// Terminals that send Alt as an Escape prefix: the chords that begin a
// sequence or a string end at the pause, and what is typed next is itself.
TEST(KeyReader, AltChordsEndAtThePause)
{
    const Case cases[] = {
        {"Alt+]", U"\x1b]=.5", "x.5"},      {"Alt+[", U"\x1b[=.5", "x.5"},
        {"Alt+Shift+O", U"\x1bO=.5", "x.5"}, {"Alt+Shift+P", U"\x1bP=.5", "x.5"},
        {"Alt+Shift+X", U"\x1bX=.5", "x.5"}, {"Alt+^", U"\x1b^=.5", "x.5"},
        {"Alt+_", U"\x1b_=.5", "x.5"},
    };
    expectKeys(cases);
}

// A paste between xterm's markers is one event, however it comes: only
// the exact end marker or a long silence ends it.
TEST(KeyReader, APasteIsOneEvent)
{
    const PasteMarkers xterm{U"\x1b[200~", U"\x1b[201~"};
    const Case cases[] = {
        {"a number", U"1\x1b[200~33.3\x1b[201~2", "1P(33.3)2"},
        {"empty", U"\x1b[200~\x1b[201~", "P()"},
        {"a spreadsheet row", U"\x1b[200~10\t3.33\x1b[201~", "P(10\t3.33)"},
        {"split by pauses and reads", U"\x1b[200~3=|3.=|3\x1b[20=1~", "P(33.3)"},
        {"a key sequence inside is content", U"\x1b[200~\x1b[A1\x1b[201~", "P(\x1b[A1)"},
        {"an Escape cannot swallow the end marker", U"\x1b[200~a\x1b\x1b[201~5", "P(a\x1b)5"},
        {"a start marker inside is content", U"\x1b[200~\x1b[200~1\x1b[201~", "P(\x1b[200~1)"},
        {"a key curses decoded makes it no text", U"\x1b[200~1^2\x1b[201~", "p(12)"},
        {"the mouse prefix makes it no text", U"\x1b[200~1@2\x1b[201~", "p(12)"},
        {"silence cuts it off", U"\x1b[200~33\u00b65", "p(33)5"},
        {"another CSI is a key as ever", U"1\x1b[201~2", "1x2"},
        {"Ctrl-L inside is content", U"\x1b[200~\f\x1b[201~", "P(\f)"},
    };
    expectKeys(cases, xterm);
}

// Kept in bounded memory whatever its size: past the room it is no text.
TEST(KeyReader, APasteLongerThanItsRoomIsNotWhole)
{
    KeyReader reader(MouseReport::ThreeBytes, {U"\x1b[200~", U"\x1b[201~"});
    for (const char32_t c : U"\x1b[200~") reader.character(c);
    for (std::size_t i = 0; i < 100000; ++i) EXPECT_FALSE(reader.character(U'7'));
    std::optional<KeyEvent> event;
    for (const char32_t c : std::u32string_view(U"\x1b[201~")) event = reader.character(c);
    ASSERT_TRUE(event && std::holds_alternative<Paste>(*event));
    EXPECT_FALSE(std::get<Paste>(*event).whole);
    EXPECT_EQ(std::get<Paste>(*event).text.size(), PASTE_ROOM);
}

TEST(KeyReader, SgrMouseReportsAfterCursesPrefix)
{
    // kmous is ESC [ <: the parameters and the final byte follow.
    EXPECT_EQ(keysOf(U"1@0;12;5M@0;12;5m2", MouseReport::Parameters), "1xx2");
}

TEST(KeyReader, TheKeypadTypesInApplicationMode)
{
    const Case cases[] = {
        {"digits", U"\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy", "0123456789"},
        {"point, plus, minus", U"\x1bOn\x1bOk\x1bOm", ".+-"},
        {"Enter", U"\x1bOM", "R"},
        {"times, divide, comma, equals refused", U"\x1bOj\x1bOo\x1bOl\x1bOX", "xxxx"},
    };
    expectKeys(cases);
}

TEST(KeyReader, CharactersAndControlKeys)
{
    const Case cases[] = {
        {"return and line feed", U"\r\n", "RR"},
        {"space", U" ", "S"},
        {"delete and ctrl-h", U"\x7f\b", "BB"},
        {"ctrl-l", U"\f", "L"},
        {"tab and nul", {U"\t\0", 2}, "xx"},
        {"minus sign",
         U"\u2212"
         U"5",
         "-5"},
        {"two-, three- and four-byte characters", U"\u00e9\u20ac\U0001F600", "xxx"},
        {"eight-bit control", U"\u0085", "x"},
    };
    expectKeys(cases);
}

}  // namespace
