#pragma once

#include <cwchar>

// Characters of the locale's encoding, from the bytes the terminal sends,
// one byte at a time: UTF-8 under a UTF-8 locale, one byte a character
// under Latin-1. The locale's own decoder does the work.
class CharacterDecoder {
public:
    enum class Result {
        Character,   // a character is complete
        Incomplete,  // more bytes of it are to come
        Invalid,     // no character of the locale: what was begun is dropped
    };

    Result take(unsigned char byte, char32_t& character);
    // Part of a character has been read and its end not yet.
    bool pending() const { return pending_; }
    void reset();

private:
    std::mbstate_t state_{};
    bool pending_ = false;
};
