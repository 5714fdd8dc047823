#include "console/number_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Result = NumberEntry::Result;

// Types `keys` into a fresh entry and returns the results, one letter a key:
// t taken, r refused, s submitted.
std::string typeInto(NumberEntry& entry, std::string_view keys)
{
    // The entry is taken by reference, so its text and value can still be read by the caller
    // afterwards.
    std::string results;
    for (const char c : keys) {
        // Return, Backspace, Space and Other have no printable form of their own here, so four
        // characters stand for them; the rest, control characters such as \x01 included, goes
        // through Key::of.
        const Key key = c == '\r'   ? Key{Key::Kind::Return}
                        : c == '\b' ? Key{Key::Kind::Backspace}
                        : c == ' '  ? Key{Key::Kind::Space}
                        : c == '~'  ? Key{Key::Kind::Other}
                                    : Key::of(c);
        const Result r = entry.apply(key);
        results += r == Result::Taken ? 't' : r == Result::Refused ? 'r' : 's';
    }
    return results;
}

TEST(NumberEntry, TakesOnlyKeysThatContinueANumber)
{
    struct Case {
        const char* name;
        int room;
        const char* keys;
        const char* results;
        const char* text;
    };
    // Each key is judged against the text so far, and a refused key leaves it unchanged: in "e.e"
    // the first e has nothing before it, the point is taken, and the second e is refused because
    // "." holds no digit yet.
    const Case cases[] = {
        {"plain number", 13, "3.33", "tttt", "3.33"},
        {"letter refused", 13, "1a2", "trt", "12"},
        {"second point refused", 13, "1.2.3", "tttrt", "1.23"},
        {"point alone after digits", 13, "5.", "tt", "5."},
        {"leading point", 13, ".5", "tt", ".5"},
        {"signs", 13, "-+1", "trt", "-1"},
        {"sign after a digit refused", 13, "1-", "tr", "1"},
        {"exponent", 13, "1e-3", "tttt", "1e-3"},
        {"second exponent refused", 13, "1e3e", "tttr", "1e3"},
        {"exponent needs a mantissa", 13, "e.e", "rtr", "."},
        {"space and other keys refused", 13, "1 ~2", "trrt", "12"},
        {"room is a hard limit", 3, "1234", "tttr", "123"},
        {"backspace takes back", 13, "12\b3", "tttt", "13"},
        {"backspace on empty refused", 13, "\b1", "rt", "1"},
        {"backspace frees room", 2, "12\b3", "tttt", "13"},
        {"control characters refused", 13, "\x01\x1b", "rr", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NumberEntry entry(c.room);
        EXPECT_EQ(typeInto(entry, c.keys), c.results);
        EXPECT_EQ(entry.text(), c.text);
    }
}

TEST(NumberEntry, ReturnSubmitsOnlyAnEmptyOrCompleteNumber)
{
    struct Case {
        const char* keys;
        const char* results;
        double value;
    };
    // Text that may still grow into a number is taken key by key but refused at Return. Two
    // Backspaces turn "1e-" back into "1", which submits as 1, while 1e999 is too large for a
    // double and is refused. An empty entry submits as 0.
    const Case cases[] = {
        {"\r", "s", 0},          {"0\r", "ts", 0},         {"10\r", "tts", 10},
        {"5.\r", "tts", 5},      {"-\r", "tr", 0},         {".\r", "tr", 0},
        {"1e\r", "ttr", 0},      {"1e-\r", "tttr", 0},     {"1e999\r", "tttttr", 0},
        {"-.5\r", "ttts", -0.5}, {"+2e2\r", "tttts", 200}, {"1e-\b\b\r", "ttttts", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        NumberEntry entry(13);
        EXPECT_EQ(typeInto(entry, c.keys), c.results);
        // The value is compared only when the last key submitted; the 0 in the refused rows is a
        // filler.
        if (std::string_view(c.results).ends_with('s')) {
            EXPECT_EQ(entry.value(), c.value);
        }
    }
}

TEST(ParseNumber, ReadsCompleteNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"3.33", 3.33}, {"+1", 1},     {"-0", -0.0},   {"5.e1", 50}, {"1E2", 100},
        {".5", 0.5},    {"1e999", {}}, {"-1e999", {}}, {"", {}},     {"+", {}},
        {"1,5", {}},    {"0x10", {}},  {"inf", {}},    {"nan", {}},  {" 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = parseNumber(c.text);
        // The assertion leaves the test on a mismatch, so both optionals are known to hold a value
        // when they are dereferenced below.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

}  // namespace
