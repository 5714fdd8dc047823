#include "weir/number_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

// A finite value as its shortest round-trip decimal digits:
// |value| = d0.d1d2... x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zero, except "0" for zero
    int exponent = 0;
};

Decimal shortestDecimal(double value)
{
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, ec == std::errc{} ? end - buffer : 0);
    Decimal d;
    d.negative = value < 0;  // -0.0 shows as zero, unsigned
    const auto e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), d.exponent);
    return d;
}

// Adds one to a string of decimal digits, growing it on a carry out.
void incrementDigits(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The first `count` significant digits, rounded half away from zero on the
// rest; may come back one digit longer after a carry.
std::string roundedDigits(const std::string& digits, int count)
{
    std::string kept = digits.substr(0, static_cast<std::size_t>(std::max(count, 0)));
    kept.resize(static_cast<std::size_t>(std::max(count, 0)), '0');
    if (count >= 0 && static_cast<std::size_t>(count) < digits.size() && digits[count] >= '5')
        incrementDigits(kept);
    return kept;
}

bool allZero(std::string_view digits)
{
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// Plain notation with exactly `decimals` digits after the point (no point
// when 0). A negative value keeps its sign even where it shows as zero
// (-0.00), so that it never reads as a zero that was not given.
std::string fixedText(const Decimal& d, int decimals)
{
    const int wanted = d.exponent + 1 + decimals;
    std::string scaled = wanted < 0 ? std::string("0") : roundedDigits(d.digits, wanted);
    if (scaled.size() < static_cast<std::size_t>(decimals) + 1)
        scaled.insert(0, decimals + 1 - scaled.size(), '0');
    if (decimals > 0) scaled.insert(scaled.end() - decimals, '.');
    return d.negative ? "-" + scaled : scaled;
}

// The same text without the 0 before the point (-.004 for -0.004), or empty
// when it has none to spare.
std::string withoutLeadingZero(const std::string& text)
{
    const std::size_t zero = text.starts_with('-') ? 1 : 0;
    if (text.compare(zero, 2, "0.") != 0) return {};
    return std::string(text).erase(zero, 1);
}

// Exponent notation with `significant` digits: 1.2e5, 1.50e12, 3e-7.
std::string exponentText(const Decimal& d, int significant)
{
    std::string mantissa = roundedDigits(d.digits, significant);
    int exponent = d.exponent;
    if (mantissa.size() > static_cast<std::size_t>(significant)) {
        mantissa.pop_back();
        ++exponent;
    }
    if (significant > 1) mantissa.insert(1, 1, '.');
    const bool negative = d.negative && !allZero(mantissa);
    return (negative ? "-" : "") + mantissa + "e" + std::to_string(exponent);
}

std::string rightAligned(const std::string& text, int width)
{
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

bool fits(const std::string& text, int width)
{
    return text.size() <= static_cast<std::size_t>(width);
}

}  // namespace

std::string formatNumberField(double value, int width, int decimals)
{
    if (!std::isfinite(value)) {
        const std::string text = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
        return fits(text, width) ? rightAligned(text, width) : std::string(width, '*');
    }
    const Decimal d = shortestDecimal(value);
    // With more integer digits than the field is wide, only the exponent form
    // can fit: skip building plain texts hundreds of digits long.
    const int shownDecimals = d.exponent + 1 > width ? -1 : decimals;
    // The 0 before the point goes before any decimal does, and the sign
    // never goes: -0.004 in five places is -.004, not a 0.00 that hides it.
    for (int shown = shownDecimals; shown >= 0; --shown) {
        const std::string text = fixedText(d, shown);
        if (fits(text, width)) return rightAligned(text, width);
        const std::string shorter = withoutLeadingZero(text);
        if (!shorter.empty() && fits(shorter, width)) return rightAligned(shorter, width);
    }
    // "d.ddde5" spends three positions besides its significant digits.
    for (int significant = std::max(1, width - 3); significant >= 1; --significant) {
        const std::string text = exponentText(d, significant);
        if (fits(text, width)) return rightAligned(text, width);
    }
    return std::string(width, '*');
}
