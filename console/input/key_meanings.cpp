#include "console/input/key_meanings.h"

namespace {

constexpr char32_t MINUS_SIGN = 0x2212;
constexpr Key REFUSED{Key::Kind::Other};

}  // namespace

Key keyOfCharacter(char32_t c)
{
    switch (c) {
    case '\r':
    case '\n':
        return {Key::Kind::Return};
    case ' ':
        return {Key::Kind::Space};
    case 127:
    case 8:
        return {Key::Kind::Backspace};
    case MINUS_SIGN:
        return Key::of('-');
    default:
        if (c > ' ' && c < 127) return Key::of(static_cast<char>(c));
        return REFUSED;
    }
}

Key keyOfKeypadCode(char32_t code)
{
    for (const auto& keypad : KEYPAD_CODES)
        if (static_cast<char32_t>(keypad.code) == code) return keypad.key;
    return REFUSED;
}

MouseReport mouseReportAfter(std::string_view kmous)
{
    return kmous.ends_with('<') ? MouseReport::Parameters : MouseReport::ThreeBytes;
}
