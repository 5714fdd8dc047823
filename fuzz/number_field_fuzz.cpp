// Property: for any double, a width of 1 to 20 and 0 to width - 1 decimals,
// the field is exactly `width` characters, right-aligned (spaces only before
// the text, none inside it or after it). A finite value shows as a plain or
// exponent number that, read back, lies within half a unit of its last shown
// place of the value (the value's shortest decimal form is rounded, so a few
// units of its last bit more), has the value's sign (a zero is signed
// exactly when the value is negative), and has a 0 before a point unless
// the 0 would not fit, but no other leading zero. All the decimals show when the integer digits leave room for them; an
// exponent form only when not even the rounded integer fits; '*' fills the
// field only when not even a one-digit exponent form fits. A non-finite value
// shows inf, -inf or nan.
//
// Input: the first 8 bytes are the double as it lies in memory, the next
// two the width and the decimals.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/property_check.h"
#include "weir/number_field.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the value's one-digit exponent form, its shortest decimal
// form rounded half away from zero to one significant digit: -2e-7, 1e6.
std::size_t oneDigitExponentLength(double value)
{
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = shortest.find('e');
    int exponent = std::atoi(shortest.data() + e + 1);
    if (shortest[0] == '9' && e > 2 && shortest[2] >= '5') ++exponent;  // 9.5e3 is 1e4
    return (value < 0 ? 1 : 0) + 2 + std::to_string(exponent).size();
}

// Checks a finite value's text without the spaces before it.
void checkNumber(const std::string& text, double value, int width, int decimals)
{
    check(text.find_first_not_of("0123456789.-e") == std::string::npos, "only digits, point, sign, e", text);
    const bool negative = text[0] == '-';
    const std::string_view unsigned_(text.c_str() + negative, text.size() - negative);
    check(!unsigned_.empty() && (isDigit(unsigned_[0]) ||
                                 (unsigned_[0] == '.' && text.size() == static_cast<std::size_t>(width))),
          "a digit first, so a 0 before a point, unless the 0 would not fit", text);
    check(unsigned_[0] != '0' || unsigned_.size() == 1 || unsigned_[1] == '.', "no leading zero", text);

    char* end = nullptr;
    const long double shown = std::strtold(text.c_str(), &end);
    check(end == text.c_str() + text.size(), "the text reads back as a number", text);
    const auto e = text.find('e');
    const std::string_view mantissa(text.c_str(), std::min(e, text.size()));
    const auto point = mantissa.find('.');
    const int shownDecimals =
        point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    int exponent = 0;
    if (e != std::string::npos) {
        const std::string_view digits = std::string_view(text).substr(e + 1 + (text[e + 1] == '-'));
        check(!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos &&
                  (digits[0] != '0' || digits.size() == 1),
              "the exponent is digits without a plus or leading zeros", text);
        exponent = std::atoi(text.c_str() + e + 1);
    }
    const long double halfUnit = 0.5L * std::pow(10.0L, exponent - shownDecimals);
    const long double slack = 4 * std::numeric_limits<double>::epsilon() * std::fabs(value);
    check(std::fabs(shown - value) <= halfUnit * (1 + 1e-9L) + slack,
          "the value lies within half a unit of the last shown place", text);
    if (shown == 0)
        check(negative == (value < 0), "a zero is signed exactly when the value is negative", text);
    else
        check(negative == std::signbit(value), "the sign is the value's", text);

    // Plain text with all decimals fits when the integer digits of the value
    // rounded to them leave room: `room` digits before the point. The margin
    // keeps clear of values whose shortest form sits on the edge.
    const int sign = value < 0 ? 1 : 0;
    const long double magnitude = std::fabs(static_cast<long double>(value)) * (1 + 1e-12L);
    const int room = width - sign - (decimals > 0 ? decimals + 1 : 0);
    if (room >= 1 && magnitude < std::pow(10.0L, room) - 0.5L * std::pow(10.0L, -decimals))
        check(e == std::string::npos && shownDecimals == decimals, "all decimals shown when they fit", text);
    if (magnitude < std::pow(10.0L, width - sign) - 0.5L)
        check(e == std::string::npos, "plain text shown when the rounded integer fits", text);
}

void checkField(const std::string& field, double value, int width, int decimals)
{
    check(field.size() == static_cast<std::size_t>(width), "exactly the width", field);
    const auto start = field.find_first_not_of(' ');
    check(start != std::string::npos, "never blank", field);
    const std::string text = field.substr(start);
    check(text.find(' ') == std::string::npos, "right-aligned: no space inside or after the text", field);
    if (text.find_first_not_of('*') == std::string::npos) {
        check(text.size() == field.size(), "'*' fills the whole field", field);
        const std::size_t shortest = std::isnan(value)   ? 3
                                     : std::isinf(value) ? (value < 0 ? 4 : 3)
                                                         : oneDigitExponentLength(value);
        check(static_cast<std::size_t>(width) < shortest, "'*' only when not even a one-digit exponent fits",
              field);
    } else if (std::isnan(value)) {
        check(text == "nan", "not a number shows nan", field);
    } else if (std::isinf(value)) {
        check(text == (value < 0 ? "-inf" : "inf"), "infinity shows inf or -inf", field);
    } else {
        checkNumber(text, value, width, decimals);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double) + 2) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const int width = data[8] % 20 + 1;
    const int decimals = data[9] % width;
    checkField(formatNumberField(value, width, decimals), value, width, decimals);
    return 0;
}
