// Over many doubles, every result line keeps its layout and every number it
// shows stands for the value within the rounding of what is shown.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "weir/result_row.h"

namespace {

struct Field {
    std::size_t first;  // 0-based column of the field in the line
    std::size_t width;
    int decimals;
};

// The fields of the result line, read off the template by hand.
constexpr Field FIELDS[] = {{0, 7, 2}, {10, 8, 1}, {23, 5, 3}, {31, 7, 2}};

std::vector<double> sampleValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  inf,
                                  -inf,
                                  std::nan(""),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  0.005,
                                  -0.005,
                                  9999.995,
                                  -999.995,
                                  99999.95,
                                  9.9995};
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> exponent(-8, 9);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(std::bit_cast<double>(random()));  // every exponent, subnormals, NaNs
        const double magnitude = std::pow(10.0, exponent(random));
        values.push_back(sign(random) ? -magnitude : magnitude);
        // Values typed with few digits, where half-way cases live.
        values.push_back(std::round(magnitude * 1000) / 1000 * (sign(random) ? -1 : 1));
    }
    return values;
}

// What a shown text stands for: the value, and half of its last place.
// Long double, so that a text such as 1.8e308 is still a number.
struct Shown {
    long double value;
    long double halfUnit;
};

bool readShown(const std::string& text, Shown& shown)
{
    char* end = nullptr;
    shown.value = std::strtold(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    const auto e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const auto point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    shown.halfUnit = 0.5L * std::pow(10.0L, exponent - decimals);
    return true;
}

void checkField(const std::string& field, double value, const Field& f)
{
    const auto start = field.find_first_not_of(' ');
    ASSERT_NE(start, std::string::npos) << "blank field";
    const std::string text = field.substr(start);
    EXPECT_EQ(text.find(' '), std::string::npos) << "not right-aligned";
    if (std::isnan(value)) {
        EXPECT_EQ(text, "nan");
    } else if (std::isinf(value)) {
        EXPECT_EQ(text, value > 0 ? "inf" : "-inf");
    } else if (text.find_first_not_of('*') == std::string::npos) {
        EXPECT_GE(std::fabs(value), 1e99) << "only a huge value may overflow the field";
    } else {
        Shown shown{};
        ASSERT_TRUE(readShown(text, shown)) << text;
        const long double slack =
            4 * std::numeric_limits<double>::epsilon() * std::fmax(std::fabs(value), 1e-300);
        EXPECT_LE(std::fabs(shown.value - value), shown.halfUnit * (1 + 1e-9L) + slack) << text;
        if (shown.value != 0) {
            EXPECT_EQ(std::signbit(shown.value), std::signbit(value)) << text;
        } else {
            EXPECT_EQ(text[0] == '-', value < 0) << "a zero is signed exactly when the value is negative";
        }
        // Full decimals fit whenever the integer digits leave room for them.
        const int room = static_cast<int>(f.width) - f.decimals - 1 - (value < 0 ? 1 : 0);
        if (room >= 1 && std::fabs(value) < 0.99 * std::pow(10.0, room)) {
            EXPECT_NEAR(static_cast<double>(shown.halfUnit), 0.5 * std::pow(10.0, -f.decimals), 1e-12)
                << "decimals dropped";
        }
    }
}

TEST(FormatWeirRowProperty, EveryLineIsLaidOutAndTrue)
{
    const std::vector<double> values = sampleValues();
    std::mt19937 pick(7);
    std::uniform_int_distribution<std::size_t> any(0, values.size() - 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double q[4] = {values[i], values[any(pick)], values[any(pick)], values[any(pick)]};
        const std::string line = formatWeirRow({q[0], q[1], q[2], q[3]});
        SCOPED_TRACE(line);
        ASSERT_EQ(line.size(), ROW_TEMPLATE.size());
        for (std::size_t c = 0; c < line.size(); ++c) {
            if (ROW_TEMPLATE[c] == ' ') {
                ASSERT_EQ(line[c], ' ') << "gap overwritten at column " << c + 1;
            }
        }
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            checkField(line.substr(FIELDS[k].first, FIELDS[k].width), q[k], FIELDS[k]);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
