#pragma once

// How the input parser reads characters from the terminal's bytes.
enum class CharacterSet {
    Utf8,    // UTF-8, decoded by the parser itself
    Locale,  // the locale's own decoder (mbrtowc, LC_CTYPE)
};

// UTF-8 where the locale's characters are UTF-8, and in the C and POSIX
// locales, which name no character above 127 although terminals send
// UTF-8; the locale's decoder everywhere else (Latin-1, EUC-JP ...).
CharacterSet characterSetOfLocale();
