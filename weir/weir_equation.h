#pragma once

#include "weir/weir_row.h"

// flowrate = coeff * length * head^HEAD_EXPONENT
inline constexpr double HEAD_EXPONENT = 1.5;

// The single-precision value of 0.6666667, widened: the head is solved with
// this exponent rather than an exact 2/3.
inline constexpr double INVERSE_EXPONENT = static_cast<double>(0.6666667f);

// Computes the one missing quantity of `row` in place. The first zero among
// flowrate, length and coeff (in that order) is the one computed; with all
// three given, head is computed whatever it held. Nothing is checked: a
// zero divisor or a negative base gives a non-finite value.
void solveWeirRow(WeirRow& row);
