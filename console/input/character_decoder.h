#pragma once

#include <cwchar>
#include <optional>

// Characters from the terminal's bytes, one byte at a time.

// How characters are read from the terminal's bytes.
enum class CharacterSet {
    Utf8,    // UTF-8, decoded here: only the well-formed forms
    Locale,  // the locale's own decoder (mbrtowc, LC_CTYPE)
};

// UTF-8 where the locale's characters are UTF-8, and in the C and POSIX
// locales, which name no character above 127 although terminals send
// UTF-8; the locale's decoder everywhere else (Latin-1, EUC-JP ...).
CharacterSet characterSetOfLocale();

// What bytes that are no character are read as: one refused key.
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;

// Under CharacterSet::Utf8, only the well-formed forms are characters, as
// the C library decodes them under a UTF-8 locale: no overlong form, no
// surrogate, nothing beyond U+10FFFF. The first byte that cannot continue
// a character makes what was begun invalid; it may begin a character of
// its own, so the caller reads it again.
class CharacterDecoder {
public:
    explicit CharacterDecoder(CharacterSet set) : set_(set) {}

    // The character `byte` completes, REPLACEMENT_CHARACTER for bytes that
    // are no character, nothing while one is incomplete. `readAgain` is set
    // when the byte broke off a character begun: it may begin one of its own.
    std::optional<char32_t> decode(unsigned char byte, bool& readAgain);
    // Part of a character has been read and its end not yet.
    bool pending() const { return set_ == CharacterSet::Utf8 ? left_ > 0 : localePending_; }
    void reset();

private:
    enum class Result {
        Character,   // a character is complete
        Incomplete,  // more bytes of it are to come
        Invalid,     // no character: what was begun is dropped
    };
    Result take(unsigned char byte, char32_t& character);
    Result utf8(unsigned char byte, char32_t& character);
    Result locale(unsigned char byte, char32_t& character);

    CharacterSet set_;
    // UTF-8: the value so far, the continuation bytes still to come, and
    // the range the next one must fall in.
    char32_t value_ = 0;
    int left_ = 0;
    unsigned char lowest_ = 0x80;
    unsigned char highest_ = 0xbf;
    // The locale's decoder.
    std::mbstate_t state_{};
    bool localePending_ = false;
};
