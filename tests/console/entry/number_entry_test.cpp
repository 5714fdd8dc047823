#include "console/entry/number_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Result = NumberEntry::Result;

// Types `keys` into a fresh entry and returns the results, one letter a key:
// t taken, r refused, s submitted.
std::string typeInto(NumberEntry& entry, std::string_view keys)
{
    std::string results;
    for (const char c : keys) {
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
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.value);
        }
    }
}

}  // namespace

namespace {

// A paste is taken whole or not at all: never a number the user did not paste.
TEST(NumberEntry, TakesAPasteWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        const char* typed;  // before the paste
        std::u32string_view pasted;
        int room;
        Result result;
        const char* text;  // the entry's text afterwards
    };
    const Case cases[] = {
        {"a number", "", U"33.3", 13, Result::Taken, "33.3"},
        {"a number and a line end", "", U"33.3\n", 13, Result::Submitted, "33.3"},
        {"CR LF", "", U"33.3\r\n", 13, Result::Submitted, "33.3"},
        {"CR", "", U"33.3\r", 13, Result::Submitted, "33.3"},
        {"blanks around", "", U" \t7.5 \r\n", 13, Result::Submitted, "7.5"},
        {"after what was typed", "1", U"2.5", 13, Result::Refused, "1"},
        {"a document's minus sign", "", U"\u22125", 13, Result::Taken, "-5"},
        {"a line end alone is Return", "", U"\n", 13, Result::Submitted, ""},
        {"nothing", "", U"", 13, Result::Taken, ""},
        {"nothing, after what was typed", "4", U"", 13, Result::Refused, "4"},
        {"a spreadsheet row", "", U"10\t3.33", 13, Result::Refused, ""},
        {"two rows of a sheet", "", U"\t10\t3.33\t1\n100\t\t3\t2\n", 13, Result::Refused, ""},
        {"a decimal comma", "", U"1,5", 13, Result::Refused, ""},
        {"a blank inside", "", U"1 5", 13, Result::Refused, ""},
        {"two lines", "", U"10\n3.33\n", 13, Result::Refused, ""},
        {"two line ends", "", U"10\r\n\r\n", 13, Result::Refused, ""},
        {"a letter", "", U"12a", 13, Result::Refused, ""},
        {"longer than the room", "", U"12345678901", 10, Result::Refused, ""},

        {"a line end after a number not yet complete", "", U"1e\n", 13, Result::Refused, ""},
        {"a Backspace inside", "", U"12\x7f", 13, Result::Refused, ""},
        {"an Escape inside", "", U"1\x1b", 13, Result::Refused, ""},
        {"a character beyond ASCII", "", U"1\u00e9", 13, Result::Refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NumberEntry entry(c.room);
        typeInto(entry, c.typed);
        EXPECT_EQ(entry.paste(c.pasted, true), c.result);
        EXPECT_EQ(entry.text(), c.text);
    }
}

TEST(NumberEntry, RefusesAPasteThatIsNotWhole)
{
    NumberEntry entry(13);
    EXPECT_EQ(entry.paste(U"33.3", false), Result::Refused);
    EXPECT_EQ(entry.text(), "");
}

TEST(NumberEntry, APastedLineGivesItsValue)
{
    NumberEntry entry(13);
    ASSERT_EQ(entry.paste(U"-2.5e1\r\n", true), Result::Submitted);
    EXPECT_EQ(entry.value(), -25.0);
}

}  // namespace
