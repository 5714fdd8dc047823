#pragma once

// The number entry: what a key or a paste does to the text of one number
// being typed, and the number it makes; pure, without any drawing.
//
// entry/ owns the number entry, and includes only input/ (the keys).

#include <optional>
#include <string>
#include <string_view>

#include "console/input/key.h"

// The value of a complete number: [+-]? (digits [. [digits]] | . digits)
// [(e|E) [+-]? digits], read independently of the locale. Nothing for any
// other text or a value beyond the range of double.
std::optional<double> parseNumber(std::string_view text);

// Whether `text` can still grow into a complete number.
bool isNumberPrefix(std::string_view text);

// The editing state of one number entry, without any drawing.
class NumberEntry {
public:
    enum class Result {
        Taken,      // the text changed
        Refused,    // nothing changed: the key does not continue a number, or there is no room
        Submitted,  // Return on an empty or complete entry: value() holds the number
    };

    explicit NumberEntry(int room) : room_(room) {}

    Result apply(const Key& key);
    // A paste, taken whole or not at all, and only into an empty entry: one
    // pasted after what was typed or pasted would splice two numbers into a
    // third. Blanks around it are dropped, and
    // one line end at its end (LF, CR or CR LF) is Return. What is left is
    // taken, as if typed, when every character of it is one the entry takes
    // key by key within its room; the line end then ends the entry as Return
    // does, and must be able to (a number not yet complete refuses the
    // whole paste). Anything else (a tab, a blank or a comma inside, a
    // second line, a letter, more than the room, a paste that is not
    // `whole`) is refused, and the entry stays as it was: guessing how
    // several pasted numbers map to the row's entries is how wrong numbers
    // get in.
    Result paste(std::u32string_view text, bool whole);
    const std::string& text() const { return text_; }
    double value() const { return value_; }

private:
    std::string text_;
    std::size_t room_;
    double value_ = 0;
};
