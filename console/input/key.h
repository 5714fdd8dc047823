#pragma once

// One key press as the dialogue sees it.
struct Key {
    enum class Kind {
        Return,
        Space,
        Backspace,
        Character,  // a printable character other than the space, in `character`
        Other,      // a function or cursor key, Escape, a control character
    };
    Kind kind = Kind::Other;
    char character = 0;

    static constexpr Key of(char c) { return {Kind::Character, c}; }
    friend constexpr bool operator==(const Key&, const Key&) = default;
};
