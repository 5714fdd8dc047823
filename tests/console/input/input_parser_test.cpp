#include "console/input/input_parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "console/input/escape_delay.h"
#include "tests/console/terminal/terminfo_key_table.h"

namespace {

using namespace std::chrono_literals;
using Clock = InputParser::Clock;

constexpr std::chrono::milliseconds ESCAPE_DELAY{25};
const PasteMarkers XTERM_PASTE{"\x1b[200~", "\x1b[201~"};
const PasteMarkers NO_PASTE{};
constexpr TerminalCharacters USUAL_CHARACTERS{0x03, 0x1c, 0x1a};

// A few of xterm's keys, its keypad's codes and its old mouse report.
KeyTable xtermLikeTable()
{
    KeyTable table{{{"\x1b[A", {}},
                    {"\x1b[3~", {}},
                    {"\x1b[3;2~", {}},
                    {"\x1bOP", {}},
                    {"\x7f", {Key::Kind::Backspace}},
                    {"\x1bOM", {Key::Kind::Return}}},
                   "\x1b[M"};
    for (const auto& code : KEYPAD_CODES) table.keys.push_back({std::string{'\x1b', 'O', code.code}, code.key});
    return table;
}

std::string noted(const Key& key)
{
    switch (key.kind) {
    case Key::Kind::Character:
        return std::string(1, key.character);
    case Key::Kind::Return:
        return "R";
    case Key::Kind::Space:
        return "S";
    case Key::Kind::Backspace:
        return "B";
    case Key::Kind::Other:
        break;
    }
    return "x";
}

// One letter or word an event: the character itself for a character key,
// R Return, S Space, B Backspace, x a refused key, L Repaint, {INT} {QUIT}
// {TSTP} the terminal's signals, P(text) a paste and p(text) one not whole,
// its control characters as ^C and beyond ASCII '?'.
std::string noted(const InputEvent& event)
{
    if (const Key* key = std::get_if<Key>(&event)) return noted(*key);
    if (std::holds_alternative<Repaint>(event)) return "L";
    if (const auto* signal = std::get_if<TerminalSignal>(&event))
        return signal->signal == SIGINT ? "{INT}" : signal->signal == SIGQUIT ? "{QUIT}" : "{TSTP}";
    const Paste& paste = std::get<Paste>(event);
    std::string text = paste.whole ? "P(" : "p(";
    for (const char32_t c : paste.text) {
        if (c < 0x20) {
            text += '^';
            text += static_cast<char>(c + 0x40);
        } else {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    return text + ")";
}

// Feeds a script to `parser` and notes what it gives. In the script, '|'
// ends a read and the next comes 1 ms later, within the pause; '>' ends a
// read and the next comes an hour later, unannounced (the program was
// stopped, or not scheduled, and the terminal was not silent: no pause);
// '=' is the escape delay passing in silence (expire), '#' the paste
// silence passing.
std::string run(InputParser& parser, std::string_view script)
{
    auto now = Clock::time_point{} + 1h;
    std::string out;
    std::string block;
    const auto note = [&](const std::vector<InputEvent>& events) {
        for (const auto& event : events) out += noted(event);
    };
    const auto flush = [&] {
        if (!block.empty()) note(parser.feed(block, now));
        block.clear();
    };
    for (const char c : script) {
        switch (c) {
        case '|':
            flush();
            now += 1ms;
            break;
        case '>':
            flush();
            now += 1h;
            break;
        case '=':
            flush();
            now += ESCAPE_DELAY;
            note(parser.expire(now));
            break;
        case '#':
            flush();
            now += PASTE_SILENCE;
            note(parser.expire(now));
            break;
        default:
            block += c;
        }
    }
    flush();
    return out;
}

struct Case {
    const char* name;
    std::string_view script;
    const char* events;
};

void expectEvents(std::span<const Case> cases, const KeyTable& table, const PasteMarkers& paste = NO_PASTE,
                  TerminalCharacters characters = USUAL_CHARACTERS)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputParser parser(table, paste, characters, ESCAPE_DELAY, CharacterSet::Utf8);
        EXPECT_EQ(run(parser, c.script), c.events);
    }
}

TEST(InputParser, EverySequenceIsOneKey)
{
    const Case cases[] = {
        {"plain characters", "1.5e-3", "1.5e-3"},
        {"a key of the table", "1\x1b[A2", "1x2"},
        {"Ctrl-Right, which the table lacks", "1\x1b[1;5C2", "1x2"},
        {"F20", "1\x1b[19;2~2", "1x2"},
        {"an intermediate byte", "1\x1b[ q2", "1x2"},
        {"SS3 function key", "1\x1bOQ2", "1x2"},
        {"focus in and out", "1\x1b[I\x1b[O2", "1xx2"},
        {"old mouse report after the mouse prefix", "1\x1b[M !!2", "1x2"},
        {"old mouse report with digit bytes", "1\x1b[M1232", "1x2"},
        {"Linux console F1", "1\x1b[[A2", "1x2"},
        {"keypad digits, point, signs and Enter", "\x1bOp\x1bOy\x1bOn\x1bOk\x1bOm\x1bOM", "09.+-R"},
        {"keypad times and equals refused", "\x1bOj\x1bOX", "xx"},
        {"Backspace of the table", "\x7f", "B"},
        {"lone Escape", "1\x1b=2", "1x2"},
        {"Escape twice", "1\x1b\x1b=2", "1xx2"},
        {"a new sequence breaks into one", "1\x1b[1\x1b[A2", "1xx2"},
        {"a control character inside a sequence is a key of its own", "1\x1b[1\r2", "1R2"},
        {"DEL after ESC [ is a Backspace of its own", "1\x1b[\x7f", "1B"},
        {"DEL inside a CSI's parameters", "1\x1b[1;\x7f", "1B"},
        {"DEL after ESC O", "1\x1bO\x7f", "1B"},
        {"a window title (OSC)", "1\x1b]0;title\a2", "1x2"},
        {"a DCS ended by ESC \\", "1\x1bP1$r0m\x1b\\2", "1x2"},
        {"a DCS ended by ESC ESC \\", "1\x1bPa\x1b\x1b\\2", "1x2"},
        {"an OSC ended by ESC ESC \\", "1\x1b]0;t\x1b\x1b\\2", "1x2"},
        {"8-bit CSI", "1\xc2\x9b"
                      "1~2",
         "1x2"},
        {"8-bit OSC and terminator", "1\xc2\x9d"
                                     "0;t\xc2\x9c"
                                     "2",
         "1x2"},
        {"the pause ends a string", "1\x1b]0;t=2", "1x2"},
        {"SS3 with a modifier", "1\x1bO2E\x1bO5C2", "1xx2"},
        {"a keypad key with a modifier, in the SS3 form", "1\x1bO5q2", "1x2"},
        {"rxvt's Shift-Delete ends in an intermediate at the end of a read", "1\x1b[3$|5", "1x5"},
        {"the pause ends a split sequence", "1\x1b[1=2", "1x2"},
        {"Ctrl-L", "\f", "L"},
        {"Escape, [ and 0 each after the pause", "\x1b=[=0", "x[0"},
    };
    expectEvents(cases, xtermLikeTable());
}

TEST(InputParser, AltChordsAreOneRefusedKey)
{
    const Case cases[] = {
        {"Alt+Return", "\x1b\r5", "x5"},
        {"Alt+line feed", "\x1b\n5", "x5"},
        {"Alt+Backspace as DEL, the table's kbs", "\x1b\x7f"
                                                  "5",
         "x5"},
        {"Alt+Backspace as Ctrl-H", "\x1b\b5", "x5"},
        {"Alt+Ctrl-L", "\x1b\f5", "x5"},
        {"Alt+a digit", "\x1b"
                        "55",
         "x5"},
        {"Alt+Up, a key of the table", "\x1b\x1b[A5", "x5"},
        {"Alt+a keypad digit", "\x1b\x1bOp5", "x5"},
        {"Alt+a character beyond ASCII", "\x1b\xc3\xa9"
                                         "5",
         "x5"},
        {"Alt+]", "\x1b]=.5", "x.5"},
        {"Alt+[", "\x1b[=.5", "x.5"},
        {"Alt+Shift+O", "\x1bO=.5", "x.5"},
        {"Alt+Shift+P", "\x1bP=.5", "x.5"},
    };
    expectEvents(cases, xtermLikeTable());
}

// The parts of one key that come within the pause are one key; what has
// come by the pause is one refused key, and what follows is read afresh.
TEST(InputParser, ThePauseEndsWhatIsUnfinished)
{
    const Case cases[] = {
        {"Delete split within the pause", "1\x1b|[3|~2", "1x2"},
        {"keypad Enter split within the pause", "1\x1b|OM2", "1R2"},
        {"after the pause the rest of a split Delete is keys of its own", "1\x1b=[3~2", "1x[3~2"},
        {"bytes that come after a silence are keys of their own", "1\x1b[=A2", "1xA2"},
        {"a stop of any length after ESC [ splits nothing", "1\x1b[>3~2", "1x2"},
        {"a stop after a lone Escape", "1\x1b>[3~2", "1x2"},
        {"a stop inside a table's string", "1\x1b[3;>2~2", "1x2"},
        {"a stop inside a character", "\xe2\x88>\x92", "-"},
        {"a table's string begun, then the pause", "\x1b[3;=2", "x2"},
        {"a string begun, then the pause", "\x1b]0;t=5", "x5"},
        {"a block's end within a table's string is no pause", "\x1b[3|;2|~", "x"},
    };
    expectEvents(cases, xtermLikeTable());
}

// A table's string that a longer one begins with waits for the pause.
TEST(InputParser, TheLongestStringOfTheTableIsTheKey)
{
    const KeyTable table{{{"\x05", {Key::Kind::Return}}, {"\x05\x05", {}}}, ""};
    const Case cases[] = {
        {"the shorter alone, at the pause", "\x05=", "R"},
        {"the longer", "\x05\x05", "x"},
        {"the longer split within the pause", "\x05|\x05", "x"},
        {"the shorter, then a character", "\x05"
                                          "5",
         "R5"},
        {"the shorter twice, a pause between", "\x05=\x05=", "RR"},
    };
    expectEvents(cases, table);
    const KeyTable twice{{{"\x1b[Z", {}}, {"\x1b[Z", {Key::Kind::Backspace}}}, ""};
    InputParser parser(twice, NO_PASTE, USUAL_CHARACTERS, ESCAPE_DELAY, CharacterSet::Utf8);
    EXPECT_EQ(run(parser, "\x1b[Z"), "B");
}

// Keys of 8-bit bytes (vt220-8bit's Insert, the QNX console's Enter) are
// keys wherever a key may begin, also where they break into a sequence:
// none of their bytes is typed.
TEST(InputParser, AKeyOfEightBitBytesIsOneKeyWhereverItComes)
{
    const KeyTable table{{{"\x9b"
                           "2~",
                           {}},
                          {"\xff\xd0", {Key::Kind::Return}}},
                         ""};
    const Case cases[] = {
        {"at ground", "\x9b"
                      "2~5",
         "x5"},
        {"breaking into a CSI, which is dropped", "\x1b[1\x9b"
                                                 "2~5",
         "x5"},
        {"breaking into an SS3", "\x1bO\x9b"
                                 "2~5",
         "x5"},
        {"Return breaking into a CSI", "\x1b[1\xff\xd0", "R"},
    };
    expectEvents(cases, table);
}

// A paste is one unit whatever it holds: nothing in it is a key, and the
// terminal's signal characters are characters there.
TEST(InputParser, APasteIsReadToItsEndMarker)
{
    const Case cases[] = {
        {"a number", "1\x1b[200~33.3\x1b[201~2", "1P(33.3)2"},
        {"empty", "\x1b[200~\x1b[201~", "P()"},
        {"Ctrl-C, Ctrl-Z and Ctrl-\\ are characters in it", "\x1b[200~1\x03\x1a\x1c"
                                                             "2\x1b[201~",
         "P(1^C^Z^\\2)"},
        {"a key sequence inside is content", "\x1b[200~\x1b[A1\x1b[201~", "P(^[[A1)"},
        {"an Escape cannot swallow the end marker", "\x1b[200~a\x1b\x1b[201~5", "P(a^[)5"},
        {"the end marker begun and broken off is content", "\x1b[200~\x1b[20a\x1b[201~", "P(^[[20a)"},
        {"a start marker inside is content", "\x1b[200~\x1b[200~1\x1b[201~", "P(^[[200~1)"},
        {"the start marker split across reads", "\x1b[2|00~5\x1b[201~", "P(5)"},
        {"the end marker split across reads", "\x1b[200~5\x1b[2|01|~", "P(5)"},
        {"the key pause does not apply inside", "\x1b[200~3=3.=3\x1b[20=1~", "P(33.3)"},
        {"a character split across reads", "\x1b[200~\xe2\x88|\x92"
                                           "5\x1b[201~",
         "P(?5)"},
        {"a character begun and never ended", "\x1b[200~\xe2\x88\x1b[201~", "P(?)"},
        {"silence cuts it off", "\x1b[200~33#5", "p(33)5"},
        {"silence with the end marker begun", "\x1b[200~33\x1b[2#5", "p(33^[[2)5"},
        {"after a lone Escape", "\x1b\x1b[200~5\x1b[201~", "xP(5)"},
        {"another CSI is a key as ever", "1\x1b[201~2", "1x2"},
        {"Ctrl-L inside is content", "\x1b[200~\f\x1b[201~", "P(^L)"},
    };
    expectEvents(cases, xtermLikeTable(), XTERM_PASTE);
}

// An end marker whose beginning comes again inside it (no terminal's
// does, but the terminal database could name one): a match broken off goes
// on from the part that may still begin it.
TEST(InputParser, AnEndMarkerThatRepeatsItsBeginningStillEndsThePaste)
{
    const Case cases[] = {
        {"its first byte once too often", "\x1b[200~zzzy5", "P(z)5"},
        {"broken off, then whole", "\x1b[200~zzxzzy", "P(zzx)"},
        {"split across reads", "\x1b[200~z|zz|y", "P(z)"},
    };
    expectEvents(cases, xtermLikeTable(), PasteMarkers{"\x1b[200~", "zzy"});
}

TEST(InputParser, APasteLongerThanItsRoomIsNotWhole)
{
    InputParser parser(xtermLikeTable(), XTERM_PASTE, USUAL_CHARACTERS, ESCAPE_DELAY, CharacterSet::Utf8);
    const auto now = Clock::time_point{};
    EXPECT_TRUE(parser.feed("\x1b[200~" + std::string(100000, '7'), now).empty());
    const auto events = parser.feed("\x1b[201~5", now);
    ASSERT_EQ(events.size(), 2u);
    const Paste* paste = std::get_if<Paste>(&events[0]);
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->whole);
    EXPECT_EQ(paste->text, std::u32string(PASTE_ROOM, U'7'));
    EXPECT_EQ(events[1], InputEvent{Key::of('5')});
}

TEST(InputParser, TheTerminalsOwnCharactersAreSignalsOutsideAPaste)
{
    const Case usual[] = {
        {"interrupt", "1\x03", "1{INT}"},
        {"quit", "\x1c", "{QUIT}"},
        {"suspend", "\x1a", "{TSTP}"},
        {"breaking into a CSI, which is dropped", "\x1b[1\x03", "{INT}"},
        {"after a lone Escape, which is refused", "\x1b\x03", "x{INT}"},
        {"inside a string", "\x1b]0;\x03\x1a\a", "x"},
        {"after a character begun", "\xc3\x1a", "x{TSTP}"},
        {"inside a paste", "\x1b[200~\x03\x1b[201~\x03", "P(^C){INT}"},
    };
    expectEvents(usual, xtermLikeTable(), XTERM_PASTE);
    const Case remapped[] = {
        {"Ctrl-X interrupts", "\x18", "{INT}"},
        {"Ctrl-C is a key", "\x03", "x"},
    };
    expectEvents(remapped, xtermLikeTable(), XTERM_PASTE, {0x18, 0x1c, 0x1a});
    const Case disabled[] = {{"all three are keys", "\x03\x1c\x1a", "xxx"}};
    expectEvents(disabled, xtermLikeTable(), XTERM_PASTE, {});
}

// Terminals send UTF-8 whatever the locale says; the C locale names no
// character above 127, so the parser reads UTF-8 there itself.
TEST(InputParser, CharactersAsUtf8)
{
    const Case cases[] = {
        {"U+2212 MINUS SIGN", "\xe2\x88\x92"
                              "5",
         "-5"},
        {"e acute, refused once", "\xc3\xa9", "x"},
        {"four bytes, refused once", "\xf0\x9f\x98\x80", "x"},
        {"split across reads within the pause", "\xe2|\x88|\x92", "-"},
        {"split by the pause", "\xe2\x88=\x92", "xx"},
        {"a byte that cannot continue it is read again", "\xc3"
                                                         "5",
         "x5"},
        {"an Escape breaking into a character", "\xc3\x1b[A", "xx"},
        {"an overlong form", "\xc0\xaf", "xx"},
        {"an overlong three-byte form of '1'", "\xe0\x80\xb1", "xxx"},
        {"an overlong four-byte form", "\xf0\x80\x80\xb1", "xxxx"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "xxxx"},
        {"a surrogate", "\xed\xa0\x80", "xxx"},
        {"a lone continuation byte", "\x80"
                                     "5",
         "x5"},
    };
    expectEvents(cases, xtermLikeTable());
}

TEST(InputParser, CharactersOfTheLocale)
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    InputParser parser(xtermLikeTable(), NO_PASTE, USUAL_CHARACTERS, ESCAPE_DELAY, CharacterSet::Locale);
    EXPECT_EQ(run(parser, "\xe2\x88|\x92"
                          "5\xc3\xa9\xc3"
                          "5"),
              "-5xx5");
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(InputParser, TheOneDeadline)
{
    InputParser parser(xtermLikeTable(), XTERM_PASTE, USUAL_CHARACTERS, ESCAPE_DELAY, CharacterSet::Utf8);
    const auto start = Clock::time_point{} + 1h;
    EXPECT_EQ(parser.deadline(), std::nullopt);
    parser.feed("5", start);
    EXPECT_EQ(parser.deadline(), std::nullopt) << "nothing unfinished";
    parser.feed("\x1b", start + 1s);
    EXPECT_EQ(parser.deadline(), start + 1s + ESCAPE_DELAY) << "a lone Escape";
    EXPECT_TRUE(parser.expire(start + 1s + ESCAPE_DELAY - 1ms).empty()) << "before the deadline";
    EXPECT_EQ(parser.expire(start + 1s + ESCAPE_DELAY).size(), 1u);
    EXPECT_EQ(parser.deadline(), std::nullopt);
    parser.feed("\x1b[200~1", start + 2s);
    EXPECT_EQ(parser.deadline(), start + 2s + PASTE_SILENCE) << "inside a paste";
    parser.feed("\x1b[201~", start + 3s);
    EXPECT_EQ(parser.deadline(), std::nullopt) << "after the paste";
    parser.feed("\xc3", start + 4s);
    EXPECT_EQ(parser.deadline(), start + 4s + ESCAPE_DELAY) << "a character begun";
}

TEST(EscapeDelayFrom, ReadsAsCursesReads)
{
    struct Row {
        const char* name;
        const char* value;
        std::optional<int> delay;
    };
    const Row rows[] = {
        {"unset", nullptr, std::nullopt},
        {"decimal", "25", 25},
        {"with a plus sign", "+100", 100},
        {"hexadecimal", "0x64", 100},
        {"octal", "0144", 100},
        {"leading blanks", "  50", 50},
        {"zero", "0", 0},
        {"no number", "abc", std::nullopt},
        {"empty", "", std::nullopt},
        {"negative", "-5", std::nullopt},
        {"trailing text", "100ms", std::nullopt},
        {"beyond an int", "99999999999", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(escapeDelayFrom(row.value), row.delay);
    }
}

// The key each string of `table` stands for: the later binding of a string.
std::map<std::string, Key> keysOf(const KeyTable& table)
{
    std::map<std::string, Key> keys;
    for (const KeyBinding& binding : table.keys) keys.insert_or_assign(binding.bytes, binding.key);
    return keys;
}

// A key's event: its key, unless it sends the terminal's own suspend
// character (the Linux console's kspd is Ctrl-Z), which is the signal.
std::string expectedEvent(const std::string& bytes, Key key)
{
    return bytes == "\x1a" ? "{TSTP}" : noted(key);
}

std::string noted(const std::vector<InputEvent>& events)
{
    std::string out;
    for (const auto& event : events) out += noted(event);
    return out;
}

// Feeds `bytes` split at `split` (none at 0), the second part `gap` after
// the first, the terminal silent in between, then lets the pause pass.
std::vector<InputEvent> fedSplit(InputParser& parser, std::string_view bytes, std::size_t split,
                                 std::chrono::milliseconds gap, Clock::time_point& now)
{
    auto events = parser.feed(bytes.substr(0, split), now);
    now += gap;
    for (auto& event : parser.expire(now)) events.push_back(std::move(event));
    for (auto& event : parser.feed(bytes.substr(split), now)) events.push_back(std::move(event));
    now += 1h;
    for (auto& event : parser.expire(now)) events.push_back(std::move(event));
    return events;
}

// Every key of the terminal types the end-to-end tests use, as the
// installed terminal database has them, whole and split at every byte.
TEST(InputParser, EveryKeyOfTheTerminalsTestedIsOneKey)
{
    for (const char* term : {"xterm-256color", "linux", "vt100", "screen", "tmux-256color", "rxvt-unicode-256color"}) {
        SCOPED_TRACE(term);
        const auto table = terminfoKeyTable(term);
        if (!table) {
            ADD_FAILURE() << "not in the terminal database";
            continue;
        }
        EXPECT_GT(table->keys.size(), KEYPAD_CODES.size());
        InputParser parser(*table, XTERM_PASTE, USUAL_CHARACTERS, ESCAPE_DELAY, CharacterSet::Utf8);
        auto now = Clock::time_point{} + 1h;
        for (const auto& [bytes, key] : keysOf(*table)) {
            for (std::size_t split = 0; split < bytes.size(); ++split) {
                SCOPED_TRACE(::testing::PrintToString(bytes) + " split at " + std::to_string(split));
                EXPECT_EQ(noted(fedSplit(parser, bytes, split, ESCAPE_DELAY - 1ms, now)), expectedEvent(bytes, key));
                if (split == 0) continue;
                // Beyond the pause: what had come is one key, refused
                // unless it is a key of the table itself.
                const auto events = fedSplit(parser, bytes, split, ESCAPE_DELAY, now);
                ASSERT_FALSE(events.empty());
                const auto first = keysOf(*table).contains(bytes.substr(0, split))
                                       ? keysOf(*table).at(bytes.substr(0, split))
                                       : Key{};
                EXPECT_EQ(noted(events.front()), noted(first));
            }
        }
    }
}

}  // namespace
