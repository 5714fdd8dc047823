#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "console/input/input_parser.h"
#include "tests/console/terminal/terminfo_key_table.h"

namespace {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds ESCAPE_DELAY{25};
constexpr TerminalCharacters USUAL_CHARACTERS{0x03, 0x1c, 0x1a};

std::set<std::string> installedTerminalTypes()
{
    std::set<std::string> types;
    for (const char* root : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
            if (entry.is_regular_file() && entry.path().parent_path() != root)
                types.insert(entry.path().filename().string());
    }
    return types;
}

bool isKeypadCode(std::string_view bytes)
{
    for (const auto& code : KEYPAD_CODES)
        if (bytes == std::string{'\x1b', 'O', code.code}) return true;
    return false;
}

std::optional<int> signalOf(char byte)
{
    if (byte == 0x03) return SIGINT;
    if (byte == 0x1c) return SIGQUIT;
    if (byte == 0x1a) return SIGTSTP;
    return std::nullopt;
}

// What is wrong with the events for `bytes`, bound to `key`; empty when
// nothing. A string that begins with one of the terminal's signal
// characters is that signal first, as the terminal's modes would have it.
std::string fault(const std::vector<InputEvent>& events, std::string_view bytes, Key key)
{
    if (const auto signal = signalOf(bytes.front()))
        return !events.empty() && events.front() == InputEvent{TerminalSignal{*signal}} ? "" : "not the signal";
    if (events.size() != 1) return std::to_string(events.size()) + " events";
    const Key* given = std::get_if<Key>(&events.front());
    if (given == nullptr) return "no key";
    if (*given != key) return "another key";
    if (given->kind == Key::Kind::Character && !isKeypadCode(bytes)) return "a character key";
    return {};
}

// Every key of every terminal type in the installed terminal database, fed
// whole, split at every byte within the pause and breaking into a CSI, is
// exactly one key, never a character key (the keypad's codes are their
// digits and signs).
TEST(InputParser, EveryKeyOfEveryInstalledTerminalTypeIsOneKey)
{
    int types = 0;
    long strings = 0;
    long feeds = 0;
    int typesWithoutCsi = 0;
    std::set<std::string> printable;
    std::set<std::string> signalFirst;
    for (const std::string& term : installedTerminalTypes()) {
        const auto table = terminfoKeyTable(term);
        if (!table) continue;
        ++types;
        std::map<std::string, Key> keys;
        for (const KeyBinding& binding : table->keys) keys.insert_or_assign(binding.bytes, binding.key);
        InputParser parser(*table, {"\x1b[200~", "\x1b[201~"}, USUAL_CHARACTERS, ESCAPE_DELAY, CharacterSet::Utf8);
        // A CSI begun that is no key of the type's nor the beginning of one
        // (a few types have ESC [ itself as a key).
        std::optional<std::string> unfinishedCsi = "\x1b[9;9";
        for (const auto& [bytes, key] : keys)
            if (unfinishedCsi && unfinishedCsi->starts_with(bytes)) unfinishedCsi.reset();
        if (!unfinishedCsi) ++typesWithoutCsi;
        auto now = InputParser::Clock::time_point{} + 1h;
        for (const auto& [bytes, key] : keys) {
            ++strings;
            if (bytes.size() == 1 && bytes[0] >= 0x20 && bytes[0] < 0x7f) printable.insert(term + " '" + bytes + "'");
            if (signalOf(bytes.front())) signalFirst.insert(term);
            for (std::size_t split = 0; split < bytes.size(); ++split) {
                const std::string_view whole(bytes);
                auto events = parser.feed(whole.substr(0, split), now);
                now += ESCAPE_DELAY - 1ms;
                for (auto& event : parser.feed(whole.substr(split), now)) events.push_back(std::move(event));
                now += 1h;
                for (auto& event : parser.expire(now)) events.push_back(std::move(event));
                ++feeds;
                const std::string wrong = fault(events, bytes, key);
                EXPECT_EQ(wrong, "") << term << " " << ::testing::PrintToString(bytes) << " split at " << split;
            }
            // Breaking into an unfinished CSI: the CSI is one refused key
            // where the key begins with an Escape and dropped where it
            // begins with another control or a byte beyond ASCII; the key
            // is itself all the same.
            if (bytes.front() >= 0x20 && bytes.front() < 0x7f) continue;  // a CSI's own byte
            if (!unfinishedCsi) continue;
            auto events = parser.feed(*unfinishedCsi + bytes, now);
            now += 1h;
            for (auto& event : parser.expire(now)) events.push_back(std::move(event));
            if (bytes.front() == '\x1b' && !events.empty() && events.front() == InputEvent{Key{}})
                events.erase(events.begin());
            EXPECT_EQ(fault(events, bytes, key), "") << term << " " << ::testing::PrintToString(bytes) << " inside a CSI";
        }
    }
    EXPECT_GT(types, 100);
    EXPECT_LT(typesWithoutCsi, types / 10) << "types whose keys leave no CSI to break into";
    std::printf("%d terminal types, %ld key strings, %ld feeds\n", types, strings, feeds);
    for (const std::string& entry : printable) std::printf("a key that is a single printable byte: %s\n", entry.c_str());
    std::printf("%zu types have keys that begin with a signal character:", signalFirst.size());
    for (const std::string& term : signalFirst) std::printf(" %s", term.c_str());
    std::printf("\n");
}

}  // namespace
