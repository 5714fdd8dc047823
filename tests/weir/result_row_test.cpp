/*
 * Fixes, character by character, how numbers and whole result rows are shown. The tables go
 * through three levels: formatNumberField for one number, formatTemplate for any pattern, and
 * formatWeirRow for the program's own line. Some rows are formatted as given; others first pass
 * through solveWeirRow, so that the equation's rounding is tested along with the layout.
 */
#include "weir/result_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "weir/number_field.h"
#include "weir/weir_equation.h"

namespace {

struct RowCase {
    const char* name;
    // In the order flowrate, length, coeff, head. For expectSolvedLines the 0 marks the value to
    // be solved; expectLines prints it as it is.
    WeirRow row;
    const char* line;
};

// The checks do not stop at a failure, so one run shows every wrong line of a table, each under
// its case's name.
void expectLines(std::span<const RowCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatWeirRow(c.row), c.line);
    }
}

// Each row as typed (0 where Return was typed), solved, then formatted.
void expectSolvedLines(std::span<const RowCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because solveWeirRow writes the answer into the row it is given and the table is
        // const.
        WeirRow row = c.row;
        solveWeirRow(row);
        EXPECT_EQ(formatWeirRow(row), c.line);
    }
}

struct FieldCase {
    const char* name;
    double value;
    int width;
    int decimals;
    // The whole field with its leading spaces, so a wrong width fails as well as a wrong digit.
    const char* text;
};

void expectFields(std::span<const FieldCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatNumberField(c.value, c.width, c.decimals), c.text);
    }
}

TEST(FormatWeirRow, LinesUpUnderTheColumnHeads)
{
    // The computed values are worked out here with std::pow, not by solveWeirRow, so these cases
    // test the layout alone. For the length, 100 / (2^1.5 * 3) = 11.785 shows as 11.8; for the
    // coeff, 100 / (1.5^1.5 * 20) = 2.7217 shows as 2.722.
    const RowCase cases[] = {
        {"first example", {33.3, 10, 3.33, 1}, "  33.30       10.0     3.330      1.00"},
        {"computed length",
         {100, 100 / (std::pow(2, 1.5) * 3), 3, 2},
         " 100.00       11.8     3.000      2.00"},
        {"full flowrate field",
         {1000, 10, 3, std::pow(1000.0 / 30, INVERSE_EXPONENT)},
         "1000.00       10.0     3.000     10.36"},
        {"computed coeff",
         {100, 20, 100 / (std::pow(1.5, 1.5) * 20), 1.5},
         " 100.00       20.0     2.722      1.50"},
        {"no finite answer",
         {10, std::numeric_limits<double>::infinity(), 0, std::nan("")},
         "  10.00        inf     0.000       nan"},
        {"too wide everywhere", {1e12, 1e9, 123456, -1e300}, "1.00e12   1.0000e9     1.2e5    -1e300"},
        {"negative coeff below one", {-0.04, 10, -0.004, 1}, "  -0.04       10.0     -.004      1.00"},
    };
    expectLines(cases);
}

TEST(FormatWeirRow, SolvedRowsFromTheScreenExamples)
{
    // The same weir solved both ways: the flowrate from a head of 1, then the head from that
    // flowrate of 33.3. Both must print the same line.
    WeirRow row{0, 10, 3.33, 1};
    solveWeirRow(row);
    EXPECT_EQ(formatWeirRow(row), "  33.30       10.0     3.330      1.00");
    row = {33.3, 10, 3.33, 0};
    solveWeirRow(row);
    EXPECT_EQ(formatWeirRow(row), "  33.30       10.0     3.330      1.00");
}

// 1.21^1.5 is 1.331, so the rows come to 1.331 * 3.125 * 1.6 = 6.655 and 1.331 * 2.5 * 6 = 19.965.
// The last bits of the double product decide which way each goes, so even a regrouping that is
// equal on paper fails here.
TEST(FormatWeirRow, ComputedFlowrateKeepsTheOrderOfEvaluation)
{
    // Typed rows whose flowrate is a half-cent in decimal: (head^1.5 * coeff)
    // * length and head^1.5 * (coeff * length) land on either side of it, so
    // the other grouping shows a different second decimal (6.65, 19.97).
    const RowCase cases[] = {
        {"rounds up", {0, 1.6, 3.125, 1.21}, "   6.66        1.6     3.125      1.21"},
        {"rounds down", {0, 6, 2.5, 1.21}, "  19.96        6.0     2.500      1.21"},
    };
    expectSolvedLines(cases);
}

// The rows the manual gives as examples, typed as it says: a change to what
// the manual promises fails here.
TEST(FormatWeirRow, ExamplesTheManualGives)
{
    // A solved value is laid out like a typed one. In the exponent case the flowrate comes to
    // 123456: with one decimal it would need eight places of its seven, so it shows without a
    // point, while the coeff's five places force 1.2e5.
    const RowCase cases[] = {
        {"half away from zero: 2.675 shows as 2.68",
         {2.675, 1, 1, 0},
         "   2.68        1.0     1.000      1.93"},
        {"fewer decimals: 10530.3 as a flowrate",
         {10530.3, 100, 3.33, 0},
         "10530.3      100.0     3.330     10.00"},
        {"exponent form: 123456 as a coeff", {0, 1, 123456, 1}, " 123456        1.0     1.2e5      1.00"},
        {"the 0 before the point goes first: -0.004 as a coeff",
         {0, 10, -0.004, 1},
         "  -0.04       10.0     -.004      1.00"},
        {"a negative value rounding to zero keeps its sign: -0.0004 as a flowrate",
         {0, 1, -0.0004, 1},
         "  -0.00        1.0     -.000      1.00"},
        // The head's exponent is 0.6666667 in single precision, not 2/3: the
        // exact heads are 13.48499992 and 40.94499863.
        {"head 13.49 where the exact head shows 13.48",
         {1649, 10, 3.33, 0},
         "1649.00       10.0     3.330     13.49"},
        {"head 40.95 where the exact head shows 40.94",
         {262, 1, 1, 0},
         " 262.00        1.0     1.000     40.95"},
        // (head^1.5 * coeff) * length: 1e315 overflows before the product
        // comes back to 1e215.
        {"inf where a step overflows", {0, 1, 1e-100, 1e210}, "    inf        1.0     0.000   1.0e210"},
    };
    expectSolvedLines(cases);
}

TEST(FormatWeirRow, WidestPlainNumberEachFieldShows)
{
    // As many integer digits as the field is wide still show plainly, the
    // decimals dropped; one more digit, or a carry to one, needs the
    // exponent form.
    const RowCase cases[] = {
        {"every field full", {9999999, 12345678, 99999, 9999999}, "9999999   12345678     99999   9999999"},
        {"just below the carry",
         {9999999.4, 99999999.4, 99999.4, 9999999.4},
         "9999999   99999999     99999   9999999"},
        {"carried past the width",
         {9999999.5, 99999999.5, 99999.5, 9999999.5},
         "1.000e7   1.0000e8     1.0e5   1.000e7"},
        {"negative, the sign taking a place",
         {-999999, -1234567, -9999, -999999},
         "-999999   -1234567     -9999   -999999"},
        {"negative, one digit more",
         {-9999999, -12345678, -99999, -9999999},
         "-1.00e7   -1.235e7      -1e5   -1.00e7"},
    };
    expectLines(cases);
}

TEST(FormatTemplate, AnyTemplateDrivesTheLayout)
{
    struct Case {
        const char* name;
        const char* pattern;
        std::vector<double> values;
        const char* line;
    };
    // A point belongs to a field only with a # after it: in "#. .#" both points are copied, or are
    // part of no number. A field without a value keeps its width in spaces, so the text after it
    // does not shift.
    const Case cases[] = {
        {"literals copied", "Q=##.# CFS", {3.14159}, "Q= 3.1 CFS"},
        {"point outside a field is literal", "#. .#", {7, 8}, "7. .8"},
        {"field without decimals", "[###]", {41.5}, "[ 42]"},
        {"field beyond the values is blank", "## ##", {5}, " 5   "},
        {"no fields", "WEIRS", {}, "WEIRS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatTemplate(c.pattern, c.values), c.line);
    }
}

TEST(FormatNumberField, FollowsTheRulesForFields)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding goes by the decimal digits that identify the double, not by its exact binary value:
    // 1.005 is stored slightly below the half and still gives 1.01. A field too narrow loses
    // decimals first, then changes to the exponent form, then fills with stars: 9999.995 rounds to
    // 10000.00, eight places for seven, and shows as 10000.0. The minus sign follows the value,
    // not the digits shown, so -0.004 gives -0.00 but negative zero gives 0.00.
    const FieldCase cases[] = {
        {"half away from zero on the typed digits", 2.675, 7, 2, "   2.68"},
        {"binary value just below the half", 1.005, 7, 2, "   1.01"},
        {"half below one", 0.125, 7, 2, "   0.13"},
        {"half of the last place", 0.0005, 5, 3, "0.001"},
        {"negative half", -2.675, 7, 2, "  -2.68"},
        {"below the half", 2.674999, 7, 2, "   2.67"},
        {"leading zero below one", 0.5, 7, 2, "   0.50"},
        {"negative showing as zero keeps its sign", -0.004, 7, 2, "  -0.00"},
        {"negative rounding to zero far below", -0.0004, 7, 2, "  -0.00"},
        {"negative zero", -0.0, 7, 2, "   0.00"},
        {"negative", -2.5, 7, 2, "  -2.50"},
        {"trailing zeros in full", 3, 5, 3, "3.000"},
        {"carry into a new digit", 99.995, 7, 2, " 100.00"},
        {"carry that no longer fits", 9999.995, 7, 2, "10000.0"},
        {"one decimal fewer", 10530.3, 7, 2, "10530.3"},
        {"no point at all", 1234567.8, 8, 1, " 1234568"},
        {"coeff of ten", 10, 5, 3, "10.00"},
        {"negative that needs fewer decimals", -9.9996, 5, 3, "-10.0"},
        {"exponent form", 123456, 5, 3, "1.2e5"},
        {"exponent form keeps its zeros", 1.5e12, 7, 2, "1.50e12"},
        {"negative exponent form", -1234567, 7, 2, "-1.23e6"},
        {"largest double", 1.7976931348623157e308, 7, 2, "1.8e308"},
        {"carry in the exponent form", 99999999, 5, 3, "1.0e8"},
        {"too wide even in exponent form", -1e300, 5, 3, "*****"},
        {"tiny value", 1e-300, 7, 2, "   0.00"},
        {"tiny negative value", -1e-300, 7, 2, "  -0.00"},
        {"smallest subnormal", 5e-324, 7, 2, "   0.00"},
        {"infinity", inf, 7, 2, "    inf"},
        {"negative infinity", -inf, 7, 2, "   -inf"},
        {"not a number", std::nan(""), 7, 2, "    nan"},
        {"non-finite too wide", -inf, 3, 0, "***"},
    };
    expectFields(cases);
}

// With five places, -0.004 needs six in full. Both "-.004" and "-0.00" would fit, and the first
// must win because it keeps the decimals. Rounding comes before this choice: -0.9996 becomes
// -1.000, which has no 0 to drop, so a decimal goes instead.
TEST(FormatNumberField, DropsTheZeroBeforeThePointBeforeAnyDecimalOrTheSign)
{
    // The coeff field is five wide with three decimals: a negative value
    // below 1 has room for its sign and decimals only without the 0.
    const FieldCase cases[] = {
        {"positive keeps its 0", 0.004, 5, 3, "0.004"},
        {"negative drops the 0, not a decimal", -0.004, 5, 3, "-.004"},
        {"negative half", -0.5, 5, 3, "-.500"},
        {"the 0 stays where it fits", -0.5, 6, 3, "-0.500"},
        {"rounds to zero in every form: zero, signed", -0.0004, 5, 3, "-.000"},
        {"carry to one needs the 0 no more", -0.9996, 5, 3, "-1.00"},
        {"just below the carry", -0.99949, 5, 3, "-.999"},
        {"positive too wide with its 0", 0.004, 4, 3, ".004"},
        {"no point, nothing to drop", -0.4, 2, 0, "-0"},
        {"the sign never goes: stars rather than a bare 0", -0.4, 1, 0, "*"},
    };
    expectFields(cases);
}

// The half may appear only once decimals are dropped: 2.5e12 in four places has no room for
// "2.5e12", and its one remaining digit must become 3, where rounding to even would give 2.
TEST(FormatNumberField, RoundsHalvesAwayFromZero)
{
    // Halves where rounding to even would go down instead: the digit kept is
    // even (or an implicit 0), and nothing follows the 5.
    const FieldCase cases[] = {
        {"one decimal", 0.25, 8, 1, "     0.3"},
        {"no decimals", 2.5, 3, 0, "  3"},
        {"three decimals", 0.0125, 5, 3, "0.013"},
        {"half to one", 0.5, 3, 0, "  1"},
        {"decimals dropped", 1234562.5, 8, 1, " 1234563"},
        {"exponent form, one digit", 2.5e12, 4, 2, "3e12"},
        {"exponent form, two digits", 1.25e12, 6, 2, "1.3e12"},
        {"negative, one decimal", -0.25, 8, 1, "    -0.3"},
        {"negative, no decimals", -2.5, 3, 0, " -3"},
        {"negative, three decimals", -0.0125, 6, 3, "-0.013"},
        {"negative half to minus one", -0.5, 3, 0, " -1"},
        {"negative exponent form", -1.25e12, 7, 2, "-1.3e12"},
    };
    expectFields(cases);
}

}  // namespace
