// The rows the manual gives as examples, typed as it says and solved as the
// program solves them: a change to what the manual promises fails here.
#include <gtest/gtest.h>

#include "weir/result_row.h"
#include "weir/weir_equation.h"

namespace {

TEST(ManualExamples, ComeOutAsTheManualSays)
{
    struct Case {
        const char* name;
        WeirRow typed;  // 0 where the manual types Return
        const char* line;
    };
    const Case cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WeirRow row = c.typed;
        solveWeirRow(row);
        EXPECT_EQ(formatWeirRow(row), c.line);
    }
}

}  // namespace
