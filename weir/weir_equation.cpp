#include "weir/weir_equation.h"

#include <cmath>

void solveWeirRow(WeirRow& row)
{
    // The order of evaluation is part of the result: power first, then the
    // products left to right, then the quotient.
    if (row.flowrate == 0) {
        row.flowrate = (std::pow(row.head, HEAD_EXPONENT) * row.coeff) * row.length;
    } else if (row.length == 0) {
        row.length = row.flowrate / (std::pow(row.head, HEAD_EXPONENT) * row.coeff);
    } else if (row.coeff == 0) {
        row.coeff = row.flowrate / (std::pow(row.head, HEAD_EXPONENT) * row.length);
    } else {
        row.head = std::pow(row.flowrate / (row.length * row.coeff), INVERSE_EXPONENT);
    }
}
