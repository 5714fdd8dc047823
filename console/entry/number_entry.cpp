#include "console/entry/number_entry.h"

#include <charconv>
#include <system_error>

#include "console/input/input_event.h"
#include "console/input/key_meanings.h"

namespace {

enum class State {
    Start,
    Sign,
    Integer,
    IntegerPoint,
    LonePoint,
    Fraction,
    Exponent,
    ExponentSign,
    ExponentDigits,
    Invalid
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isSign(char c)
{
    return c == '+' || c == '-';
}
bool isExponent(char c)
{
    return c == 'e' || c == 'E';
}

State next(State state, char c)
{
    switch (state) {
    case State::Start:
        if (isSign(c)) return State::Sign;
        [[fallthrough]];
    case State::Sign:
        if (isDigit(c)) return State::Integer;
        if (c == '.') return State::LonePoint;
        return State::Invalid;
    case State::Integer:
        if (isDigit(c)) return State::Integer;
        if (c == '.') return State::IntegerPoint;
        if (isExponent(c)) return State::Exponent;
        return State::Invalid;
    case State::IntegerPoint:
    case State::Fraction:
        if (isDigit(c)) return State::Fraction;
        if (isExponent(c)) return State::Exponent;
        return State::Invalid;
    case State::LonePoint:
        return isDigit(c) ? State::Fraction : State::Invalid;
    case State::Exponent:
        if (isSign(c)) return State::ExponentSign;
        [[fallthrough]];
    case State::ExponentSign:
    case State::ExponentDigits:
        return isDigit(c) ? State::ExponentDigits : State::Invalid;
    case State::Invalid:
        break;
    }
    return State::Invalid;
}

State scan(std::string_view text)
{
    State state = State::Start;
    for (const char c : text) state = next(state, c);
    return state;
}

bool isComplete(State state)
{
    return state == State::Integer || state == State::IntegerPoint || state == State::Fraction ||
           state == State::ExponentDigits;
}

}  // namespace

bool isNumberPrefix(std::string_view text)
{
    return scan(text) != State::Invalid;
}

std::optional<double> parseNumber(std::string_view text)
{
    if (!isComplete(scan(text))) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

NumberEntry::Result NumberEntry::apply(const Key& key)
{
    switch (key.kind) {
    case Key::Kind::Return:
        if (text_.empty()) {
            value_ = 0;
            return Result::Submitted;
        }
        if (const auto number = parseNumber(text_)) {
            value_ = *number;
            return Result::Submitted;
        }
        return Result::Refused;
    case Key::Kind::Backspace:
        if (text_.empty()) return Result::Refused;
        text_.pop_back();
        return Result::Taken;
    case Key::Kind::Character:
        if (text_.size() >= room_ || !isNumberPrefix(text_ + key.character)) return Result::Refused;
        text_ += key.character;
        return Result::Taken;
    case Key::Kind::Space:
    case Key::Kind::Other:
        break;
    }
    return Result::Refused;
}

namespace {

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t';
}

std::u32string_view withoutBlanksAround(std::u32string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Drops one line end (LF, CR or CR LF) from the end of `text`; says whether
// there was one.
bool droppedLineEnd(std::u32string_view& text)
{
    if (text.ends_with(U"\r\n"))
        text.remove_suffix(2);
    else if (text.ends_with(U'\n') || text.ends_with(U'\r'))
        text.remove_suffix(1);
    else
        return false;
    return true;
}

}  // namespace

NumberEntry::Result NumberEntry::paste(std::u32string_view text, bool whole)
{
    // Into an entry that holds text already, a paste would splice two
    // numbers into a third.
    if (!whole || !text_.empty()) return Result::Refused;
    text = withoutBlanksAround(text);
    const bool lineEnd = droppedLineEnd(text);
    text = withoutBlanksAround(text);
    NumberEntry trial = *this;
    for (const char32_t c : text) {
        const Key key = keyOfCharacter(c);
        if (key.kind != Key::Kind::Character || trial.apply(key) != Result::Taken) return Result::Refused;
    }
    if (lineEnd && trial.apply({Key::Kind::Return}) != Result::Submitted) return Result::Refused;
    *this = trial;
    return lineEnd ? Result::Submitted : Result::Taken;
}
