#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"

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
    const std::string& text() const { return text_; }
    double value() const { return value_; }

private:
    std::string text_;
    std::size_t room_;
    double value_ = 0;
};
