/*
 * Checks solveWeirRow from three sides: which quantity it computes for a given pattern of zeros,
 * the exact double it arrives at, and what comes out when no finite answer exists. The
 * table-driven tests copy each given row before solving, because the solver overwrites its
 * argument and the tables are const. Comparisons are exact where the exponent or the grouping is
 * at stake, and tolerant where a few decimals are enough.
 */
#include "weir/weir_equation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>
#include <vector>

namespace {

struct SolveCase {
    const char* name;
    WeirRow given;
    WeirRow expected;
};

// Spells out 1.5 instead of using HEAD_EXPONENT, so a change to that constant makes these
// expectations fail.
double p15(double head)
{
    return std::pow(head, 1.5);
}

TEST(SolveWeirRow, ComputesTheFirstMissingQuantity)
{
    const SolveCase cases[] = {
        {"flowrate from the other three", {0, 10, 3.33, 1}, {33.3, 10, 3.33, 1}},
        {"length", {100, 0, 3, 2}, {100, 100 / (p15(2) * 3), 3, 2}},
        {"coeff", {100, 20, 0, 1.5}, {100, 20, 100 / (p15(1.5) * 20), 1.5}},
        {"head overwritten when the other three are given", {33.3, 10, 3.33, 5}, {33.3, 10, 3.33, 1}},
        {"flowrate wins over a missing coeff", {0, 12, 0, 2}, {0, 12, 0, 2}},
        {"flowrate wins over a missing head", {0, 12, 3, 0}, {0, 12, 3, 0}},
        {"length wins over a missing coeff",
         {10, 0, 0, 2},
         {10, std::numeric_limits<double>::infinity(), 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WeirRow row = c.given;
        solveWeirRow(row);
        // All four fields are compared, so altering a given quantity fails too. In the overwritten
        // head case 33.3 / (10 x 3.33) is 1, whatever the 5 was.
        EXPECT_DOUBLE_EQ(row.flowrate, c.expected.flowrate);
        EXPECT_DOUBLE_EQ(row.length, c.expected.length);
        EXPECT_DOUBLE_EQ(row.coeff, c.expected.coeff);
        EXPECT_DOUBLE_EQ(row.head, c.expected.head);
    }
}

TEST(SolveWeirRow, ExamplesComeOutAsStated)
{
    WeirRow length{100, 0, 3, 2};
    solveWeirRow(length);
    EXPECT_NEAR(length.length, 11.785, 0.0005);

    WeirRow coeff{100, 20, 0, 1.5};
    solveWeirRow(coeff);
    EXPECT_NEAR(coeff.coeff, 2.722, 0.0005);
}

TEST(SolveWeirRow, HeadUsesTheSinglePrecisionExponent)
{
    EXPECT_EQ(INVERSE_EXPONENT, 0.6666666865348816);
    WeirRow row{1000, 10, 3, 7};
    solveWeirRow(row);
    // The two exponents differ by about 2e-8, which moves this head by less than 1e-6. The
    // tolerant check below cannot tell them apart; this exact pair can.
    EXPECT_EQ(row.head, std::pow(1000.0 / 30.0, 0.6666666865348816));
    EXPECT_NE(row.head, std::pow(1000.0 / 30.0, 2.0 / 3.0));
    EXPECT_NEAR(row.head, 10.357, 0.0005);
}

TEST(SolveWeirRow, EvaluatesInTheStatedOrder)
{
    // Power first, then the products left to right, then the quotient. The
    // values are chosen so that every other grouping gives another double.
    const double p = p15(0.5);
    struct Case {
        const char* name;
        WeirRow given;
        double WeirRow::*field;
        double stated;
        std::vector<double> otherGroupings;
    };
    const Case cases[] = {
        {"flowrate = (head^1.5 x coeff) x length",
         {0, 0.1, 3.1, 0.5},
         &WeirRow::flowrate,
         (p * 3.1) * 0.1,
         {p * (3.1 * 0.1), (p * 0.1) * 3.1}},
        {"length = flowrate / (head^1.5 x coeff)",
         {7, 0, 3, 0.5},
         &WeirRow::length,
         7 / (p * 3),
         {(7 / p) / 3, (7 / 3.0) / p}},
        {"coeff = flowrate / (head^1.5 x length)",
         {7, 0.1, 0, 0.5},
         &WeirRow::coeff,
         7 / (p * 0.1),
         {(7 / p) / 0.1, (7 / 0.1) / p}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the case itself: if a regrouping gave the same double, the exact check below
        // could not detect a changed order.
        for (const double other : c.otherGroupings)
            ASSERT_NE(other, c.stated) << "another grouping gives the same double";
        WeirRow row = c.given;
        solveWeirRow(row);
        // EXPECT_DOUBLE_EQ tolerates 4 ULPs and could hide a regrouping; hexfloat makes a last-bit
        // difference visible in the message.
        EXPECT_EQ(row.*c.field, c.stated) << std::hexfloat << row.*c.field << " is not " << c.stated;
    }
}

TEST(SolveWeirRow, NoFiniteAnswerGivesNonFiniteValues)
{
    struct Case {
        const char* name;
        WeirRow given;
        double WeirRow::*field;
    };
    const Case cases[] = {
        {"length with coeff 0", {10, 0, 0, 1}, &WeirRow::length},
        {"length with head 0", {10, 0, 3, 0}, &WeirRow::length},
        {"coeff with head 0", {10, 5, 0, 0}, &WeirRow::coeff},
        {"flowrate with a negative head", {0, 10, 3, -1}, &WeirRow::flowrate},
        {"head of a negative quotient", {-10, 5, 3, 0}, &WeirRow::head},
        {"flowrate beyond double range", {0, 1e300, 1e300, 1e10}, &WeirRow::flowrate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WeirRow row = c.given;
        solveWeirRow(row);
        // Infinity and NaN both pass: 10 / (1 x 0) is infinite, while -1 to the power 1.5 is NaN.
        EXPECT_FALSE(std::isfinite(row.*c.field));
    }
}

}  // namespace
