#include "console/terminal/terminal_key_table.h"

#include <gtest/gtest.h>

#include <string>

#include "console/input/input_parser.h"
#include "tests/console/terminal/terminfo_key_table.h"

namespace {

using namespace std::chrono_literals;

// Which key the string a type's key sends is: the key table gives the
// meaning, by the capability (kent Return, kbs Backspace) or by the
// keypad's code sent, and the parser finds it.
TEST(TerminalKeyTable, EachStringIsTheKeyItsCapabilityNames)
{
    struct Row {
        const char* term;
        const char* capability;
        std::string bytes;
        Key key;
    };
    const Row rows[] = {
        {"xterm-256color", "kent", "\x1bOM", {Key::Kind::Return}},
        {"wy60-25",
         "kent",
         "\x1b"
         "7",
         {Key::Kind::Return}},
        {"iris-ansi", "kent", "\r", {Key::Kind::Return}},
        {"qnx", "kent", "\xff\xd0", {Key::Kind::Return}},
        {"xterm-256color", "kbs", "\x7f", {Key::Kind::Backspace}},
        {"vt100", "kbs", "\b", {Key::Kind::Backspace}},
        {"xterm-256color", "the keypad's 5", "\x1bOu", Key::of('5')},
        {"xterm-256color", "kcuu1", "\x1bOA", {Key::Kind::Other}},
        {"linux", "kf1", "\x1b[[A", {Key::Kind::Other}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.term) + " " + row.capability);
        const auto table = terminfoKeyTable(row.term);
        ASSERT_TRUE(table) << "not in the terminal database";
        InputParser parser(*table, {}, {}, 25ms, CharacterSet::Utf8);
        const auto start = InputParser::Clock::time_point{};
        auto events = parser.feed(row.bytes, start);
        for (auto& event : parser.expire(start + 1h)) events.push_back(std::move(event));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.front(), InputEvent{row.key});
    }
}

}  // namespace
