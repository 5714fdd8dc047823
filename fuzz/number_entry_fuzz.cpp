// Property: whatever keys are typed, the entry's text is always the
// beginning of a number and never longer than its room; a refused key
// changes nothing and a taken one adds the typed character or takes back the
// last; Return is submitted exactly when the text is empty or a complete
// number in the range of double, and then the value is parseNumber of the
// text (0 when empty), finite, and what strtod reads from the same text.
//
// Input: the first byte gives the room (1 to 50), each further byte is one
// key (fuzz/byte_keys.h).
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/entry/number_entry.h"
#include "fuzz/byte_keys.h"
#include "fuzz/property_check.h"

namespace {

using Result = NumberEntry::Result;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The grammar of a complete number, written out again apart from the
// entry's own state machine: [+-]? (digits [. digits?] | . digits)
// [(e|E) [+-]? digits].
bool isCompleteNumber(std::string_view text)
{
    std::size_t i = 0;
    const auto skipDigits = [&] {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - from;
    };
    const auto skipSign = [&] {
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    };
    skipSign();
    const std::size_t whole = skipDigits();
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = skipDigits();
    }
    if (whole == 0 && fraction == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        skipSign();
        if (skipDigits() == 0) return false;
    }
    return i == text.size();
}

// Every beginning of a number becomes complete with one more digit.
bool isBeginningOfNumber(const std::string& text)
{
    return isCompleteNumber(text) || isCompleteNumber(text + '0');
}

// Whether strtod finds a complete number's value beyond the range of double.
bool isBeyondDouble(const std::string& text)
{
    errno = 0;
    std::strtod(text.c_str(), nullptr);
    return errno == ERANGE;
}

void checkSubmitted(const NumberEntry& entry)
{
    const std::string& text = entry.text();
    if (text.empty()) {
        check(entry.value() == 0, "an empty entry gives 0");
        return;
    }
    const auto number = parseNumber(text);
    check(number.has_value(), "Return is submitted only on a complete number", text);
    check(isCompleteNumber(text), "parseNumber takes only complete numbers", text);
    check(entry.value() == *number, "the value is parseNumber of the text", text);
    check(std::isfinite(entry.value()), "the value is finite", text);
    check(entry.value() == std::strtod(text.c_str(), nullptr), "the value is what strtod reads", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t room = data[0] % 50 + 1;
    NumberEntry entry(static_cast<int>(room));
    std::string before;
    for (std::size_t i = 1; i < size; ++i) {
        const Key key = keyOfByte(data[i]);
        before = entry.text();
        const Result result = entry.apply(key);
        const std::string& text = entry.text();
        check(isNumberPrefix(text), "the text is the beginning of a number (isNumberPrefix)", text);
        check(isBeginningOfNumber(text), "the text is the beginning of a number (the grammar)", text);
        check(text.size() <= room, "the text fits its room", text);
        switch (result) {
        case Result::Refused:
            check(text == before, "a refused key changes nothing", text);
            if (key.kind == Key::Kind::Return) {
                check(!text.empty() && !parseNumber(text), "Return on an empty or complete text is taken",
                      text);
                check(!isCompleteNumber(text) || isBeyondDouble(text),
                      "parseNumber takes every complete number in the range of double", text);
            }
            if (key.kind == Key::Kind::Backspace) check(before.empty(), "Backspace is refused only on empty");
            if (key.kind == Key::Kind::Character && before.size() < room)
                check(!isBeginningOfNumber(before + key.character),
                      "a character that continues a number is taken when there is room", before);
            break;
        case Result::Taken:
            if (key.kind == Key::Kind::Character) {
                check(text == before + key.character, "a taken character is added at the end", text);
            } else {
                check(key.kind == Key::Kind::Backspace, "only characters and Backspace are taken");
                check(!before.empty() && text == before.substr(0, before.size() - 1),
                      "Backspace takes back the last character", text);
            }
            break;
        case Result::Submitted:
            check(key.kind == Key::Kind::Return, "only Return submits");
            check(text == before, "Return leaves the text as it is", text);
            checkSubmitted(entry);
            break;
        }
    }
    return 0;
}
