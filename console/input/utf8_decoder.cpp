#include "console/input/utf8_decoder.h"

Utf8Decoder::Result Utf8Decoder::take(unsigned char byte, char32_t& character)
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
