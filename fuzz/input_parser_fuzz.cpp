// Property: whatever keys, sequences, characters and pastes a terminal
// sends, and however its reads split them within the pause, the input
// parser gives exactly one event for each, written out here apart from
// the parser: a key of the table its key, a CSI no table knows, an Alt
// chord (Return and Backspace included), a string or a lone Escape ended
// by the pause one refused key, a character itself (U+2212 '-', others
// beyond ASCII refused), the terminal's interrupt, quit and suspend
// characters their signals, and a paste one Paste holding exactly its
// content, control characters included, whole unless beyond PASTE_ROOM,
// with no signal for what it holds. And on raw bytes: a paste is never
// longer than its room, none comes without markers, a signal comes only
// for a signal character, the deadline always moves on once it has
// passed, and nothing comes before it. Every call returns at once
// (libFuzzer's -timeout stops one that does not).
//
// Input: the first byte's low bit picks raw bytes or keys; the next bits
// whether the paste markers and the signal characters are known. Keys:
// each byte picks one (its low bits what, the rest what of it). Raw bytes:
// 0xFF ends a read within the pause, 0xFE lets the deadline pass, 0xFD
// ends a read and lets the next come after the pause; the rest are bytes.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/input/input_parser.h"
#include "fuzz/property_check.h"

namespace {

using namespace std::chrono_literals;
using Clock = InputParser::Clock;
constexpr std::chrono::milliseconds ESCAPE_DELAY{25};
const PasteMarkers XTERM_PASTE{"\x1b[200~", "\x1b[201~"};
constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";
constexpr unsigned char SIGNAL_CHARACTERS[] = {0x03, 0x1c, 0x1a};

KeyTable fuzzTable()
{
    KeyTable table{{{"\x1b[A", {}},
                    {"\x1b[B", {}},
                    {"\x1b[3~", {}},
                    {"\x1b[1;5D", {}},
                    {"\x1bOP", {}},
                    {"\x7f", {Key::Kind::Backspace}},
                    {"\x1bOM", {Key::Kind::Return}}},
                   ""};
    for (const auto& code : KEYPAD_CODES) table.keys.push_back({std::string{'\x1b', 'O', code.code}, code.key});
    return table;
}

std::string noted(const InputEvent& event)
{
    if (const Key* key = std::get_if<Key>(&event)) {
        if (key->kind == Key::Kind::Character) return std::string(1, key->character);
        return key->kind == Key::Kind::Return ? "R" : key->kind == Key::Kind::Backspace ? "B" : key->kind == Key::Kind::Space ? "S" : "x";
    }
    if (std::holds_alternative<Repaint>(event)) return "L";
    if (const auto* signal = std::get_if<TerminalSignal>(&event)) return "{" + std::to_string(signal->signal) + "}";
    const Paste& paste = std::get<Paste>(event);
    std::string text = paste.whole ? "P(" : "p(";
    for (const char32_t c : paste.text) text += c < 0x80 ? static_cast<char>(c) : '?';
    return text + ")";
}

std::string noted(const Key& key)
{
    return noted(InputEvent{key});
}

// The bytes a terminal sends, one key at a time, and what each should give.
struct Script {
    std::string bytes;
    std::string expected;
    std::vector<bool> noSplitAfter;  // a read ending there would end a CSI early
    std::vector<bool> pauseAfter;    // the key is unfinished there until the pause
};

void add(Script& script, std::string_view bytes, std::string_view expected, bool pause = false)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        script.noSplitAfter.push_back(bytes[0] == '\x1b' && byte >= 0x20 && byte <= 0x2f && i + 1 < bytes.size());
        script.pauseAfter.push_back(pause && i + 1 == bytes.size());
    }
    script.bytes += bytes;
    script.expected += expected;
}

Script keysOf(const std::uint8_t* data, std::size_t size, bool paste, bool signals)
{
    const KeyTable table = fuzzTable();
    Script script;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t what = data[i] & 7;
        const std::uint8_t of = data[i] >> 3;  // 0..31
        const auto next = [&] { return i + 1 < size ? data[++i] : std::uint8_t{0}; };
        switch (what) {
        case 0: {
            const KeyBinding& binding = table.keys[of % table.keys.size()];
            add(script, binding.bytes, noted(binding.key));
            break;
        }
        case 1: {  // a printable character, or Return, Ctrl-L, Backspace
            const char c = static_cast<char>(0x21 + of * 3 % 0x5e);
            add(script, std::string(1, c), noted(Key::of(c)));
            break;
        }
        case 2: {  // a CSI that no table knows
            std::string csi = "\x1b[";
            for (int p = 0; p < of % 4; ++p) csi += static_cast<char>(0x30 + next() % 0x10);
            for (int m = 0; m < (of >> 2) % 3; ++m) csi += static_cast<char>(0x20 + next() % 0x10);
            char final = static_cast<char>(0x40 + next() % 0x3f);
            if (csi.size() == 2 && (final == 'M' || final == '[')) final = 'Z';  // a mouse report, the Linux F keys
            csi += final;
            if (csi == PASTE_START) csi.back() = '}';
            add(script, csi, "x");
            break;
        }
        case 3: {  // an Alt chord: a printable character, Return, line feed or Backspace
            constexpr std::string_view CHORDS = "a5.-Z~\r\n\x7f\b";
            add(script, std::string{'\x1b', CHORDS[of % CHORDS.size()]}, "x");
            break;
        }
        case 4: {  // a lone Escape, a string, or an Alt+] ended by the pause
            if (of % 3 == 0) add(script, "\x1b", "x", true);
            if (of % 3 == 1) add(script, "\x1b]0;title\a", "x");
            if (of % 3 == 2) add(script, "\x1b]", "x", true);
            break;
        }
        case 5: {  // a character beyond ASCII
            constexpr std::string_view CHARACTERS[] = {"\xe2\x88\x92", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
            add(script, CHARACTERS[of % 4], of % 4 == 0 ? "-" : "x");
            break;
        }
        case 6:
            if (signals) {
                const unsigned char c = SIGNAL_CHARACTERS[of % 3];
                const int signal = c == 0x03 ? SIGINT : c == 0x1c ? SIGQUIT : SIGTSTP;
                add(script, std::string(1, static_cast<char>(c)), "{" + std::to_string(signal) + "}");
            }
            break;
        case 7:
            if (paste) {  // content of any ASCII byte, control characters and Escape included
                std::string content;
                for (int n = 0; n < of * 11; ++n) content += static_cast<char>(next() & 0x7f);
                for (std::size_t at; (at = content.find(PASTE_END)) != std::string::npos;) content.erase(at, 1);
                const bool whole = content.size() <= PASTE_ROOM;
                add(script, std::string(PASTE_START) + content + std::string(PASTE_END),
                    (whole ? "P(" : "p(") + content.substr(0, PASTE_ROOM) + ")");
            }
            break;
        }
    }
    return script;
}

void checkKeys(const std::uint8_t* data, std::size_t size, bool paste, bool signals)
{
    const Script script = keysOf(data, size, paste, signals);
    InputParser parser(fuzzTable(), paste ? XTERM_PASTE : PasteMarkers{},
                       signals ? TerminalCharacters{0x03, 0x1c, 0x1a} : TerminalCharacters{}, ESCAPE_DELAY,
                       CharacterSet::Utf8);
    std::string given;
    const auto note = [&](const std::vector<InputEvent>& events) {
        for (const auto& event : events) given += noted(event);
    };
    auto now = Clock::time_point{} + 1h;
    std::size_t begun = 0;
    std::uint32_t splits = 0x9e3779b9u ^ static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < script.bytes.size(); ++i) {
        splits = splits * 1103515245u + 12345u;
        const bool last = i + 1 == script.bytes.size();
        const bool split = (splits >> 16) % 3 == 0 && !script.noSplitAfter[i];
        if (!(last || split || script.pauseAfter[i])) continue;
        note(parser.feed(std::string_view(script.bytes).substr(begun, i + 1 - begun), now));
        begun = i + 1;
        now += ESCAPE_DELAY - 1ms;  // within the pause, or inside a paste
        if (script.pauseAfter[i]) {
            now += 1ms;
            note(parser.expire(now));
        }
    }
    check(given == script.expected, "each key the terminal sends gives exactly its one event", given);
    check(!parser.deadline(), "nothing is left unfinished");
}

void checkRaw(const std::uint8_t* data, std::size_t size, bool paste, bool signals)
{
    InputParser parser(fuzzTable(), paste ? XTERM_PASTE : PasteMarkers{},
                       signals ? TerminalCharacters{0x03, 0x1c, 0x1a} : TerminalCharacters{}, ESCAPE_DELAY,
                       CharacterSet::Utf8);
    auto now = Clock::time_point{} + 1h;
    std::size_t signalCharacters = 0;
    std::size_t signalsGiven = 0;
    const auto look = [&](const std::vector<InputEvent>& events) {
        for (const auto& event : events) {
            if (std::holds_alternative<TerminalSignal>(event)) ++signalsGiven;
            if (const Paste* given = std::get_if<Paste>(&event)) {
                check(paste, "no paste without paste markers");
                check(given->text.size() <= PASTE_ROOM, "a paste is kept within its room");
            }
        }
        check(signalsGiven <= signalCharacters, "a signal comes only for a signal character");
    };
    std::string block;
    const auto flush = [&] {
        if (!block.empty()) look(parser.feed(block, now));
        block.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte == 0xff) {
            flush();
            now += 1ms;
        } else if (byte == 0xfe) {
            flush();
            const auto due = parser.deadline();
            if (!due) continue;
            check(parser.expire(*due - 1ns).empty(), "nothing comes before the deadline");
            now = *due;
            look(parser.expire(now));
            const auto after = parser.deadline();
            check(!after || *after > now, "the deadline moves on once it has passed");
        } else if (byte == 0xfd) {
            flush();
            now += ESCAPE_DELAY;
        } else {
            block += static_cast<char>(byte);
            if (signals && (byte == 0x03 || byte == 0x1c || byte == 0x1a)) ++signalCharacters;
        }
    }
    flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool raw = data[0] & 1;
    const bool paste = data[0] & 2;
    const bool signals = data[0] & 4;
    if (raw)
        checkRaw(data + 1, size - 1, paste, signals);
    else
        checkKeys(data + 1, size - 1, paste, signals);
    return 0;
}
