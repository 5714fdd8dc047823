#pragma once

#include "console/input/character_decoder.h"

// UTF-8 from the terminal's bytes, one byte at a time, as the C library
// decodes it under a UTF-8 locale: only the well-formed forms (no overlong
// form, no surrogate, nothing beyond U+10FFFF). The first byte that cannot
// continue a character makes what was begun invalid; it may begin a
// character of its own, so the caller reads it again.
class Utf8Decoder {
public:
    using Result = CharacterDecoder::Result;

    Result take(unsigned char byte, char32_t& character);
    bool pending() const { return left_ > 0; }
    void reset() { left_ = 0; }

private:
    char32_t value_ = 0;
    int left_ = 0;  // continuation bytes still to come
    // The range the next continuation byte must fall in.
    unsigned char lowest_ = 0x80;
    unsigned char highest_ = 0xbf;
};
