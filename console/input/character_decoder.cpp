#include "console/input/character_decoder.h"

#include <langinfo.h>

#include <clocale>
#include <string_view>

CharacterSet characterSetOfLocale()
{
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    const std::string_view locale = name == nullptr ? "C" : name;
    if (locale == "C" || locale == "POSIX") return CharacterSet::Utf8;
    const std::string_view codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" ? CharacterSet::Utf8 : CharacterSet::Locale;
}

CharacterDecoder::Result CharacterDecoder::take(unsigned char byte, char32_t& character)
{
    return set_ == CharacterSet::Utf8 ? utf8(byte, character) : locale(byte, character);
}

std::optional<char32_t> CharacterDecoder::decode(unsigned char byte, bool& readAgain)
{
    const bool begun = pending();
    char32_t c = 0;
    readAgain = false;
    switch (take(byte, c)) {
    case Result::Incomplete:
        return std::nullopt;
    case Result::Character:
        return c;
    case Result::Invalid:
        readAgain = begun;
        break;
    }
    return REPLACEMENT_CHARACTER;
}

void CharacterDecoder::reset()
{
    left_ = 0;
    state_ = std::mbstate_t{};
    localePending_ = false;
}

CharacterDecoder::Result CharacterDecoder::utf8(unsigned char byte, char32_t& character)
{
    if (left_ > 0) {
        if (byte < lowest_ || byte > highest_) {
            reset();
            return Result::Invalid;
        }
        value_ = (value_ << 6) | (byte & 0x3fu);
        lowest_ = 0x80;
        highest_ = 0xbf;
        if (--left_ > 0) return Result::Incomplete;
        character = value_;
        return Result::Character;
    }
    if (byte < 0x80) {
        character = byte;
        return Result::Character;
    }
    // The lead byte: how many follow, and the range of the first of them
    // (Unicode's table of well-formed byte sequences).
    lowest_ = 0x80;
    highest_ = 0xbf;
    if (byte >= 0xc2 && byte <= 0xdf) {
        left_ = 1;
        value_ = byte & 0x1fu;
    } else if (byte >= 0xe0 && byte <= 0xef) {
        left_ = 2;
        value_ = byte & 0x0fu;
        if (byte == 0xe0) lowest_ = 0xa0;   // no overlong form
        if (byte == 0xed) highest_ = 0x9f;  // no surrogate
    } else if (byte >= 0xf0 && byte <= 0xf4) {
        left_ = 3;
        value_ = byte & 0x07u;
        if (byte == 0xf0) lowest_ = 0x90;   // no overlong form
        if (byte == 0xf4) highest_ = 0x8f;  // nothing beyond U+10FFFF
    } else {
        return Result::Invalid;
    }
    return Result::Incomplete;
}

CharacterDecoder::Result CharacterDecoder::locale(unsigned char byte, char32_t& character)
{
    const char c = static_cast<char>(byte);
    wchar_t wide = 0;
    const std::size_t result = std::mbrtowc(&wide, &c, 1, &state_);
    if (result == static_cast<std::size_t>(-2)) {
        localePending_ = true;
        return Result::Incomplete;
    }
    if (result == static_cast<std::size_t>(-1)) {
        reset();
        return Result::Invalid;
    }
    localePending_ = false;
    character = static_cast<char32_t>(wide);
    return Result::Character;
}
