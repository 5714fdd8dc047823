#pragma once

#include <string>

// Shows `value` in a field of `width` characters with `decimals` digits after
// the point, right-aligned. The value is rounded half away from zero on its
// shortest decimal form. When it does not fit, the 0 before the point goes
// first (-.004), then decimals, never the sign; then an exponent form, then
// the field is filled with '*'. A negative value that rounds to zero shows
// signed (-0.00); a non-finite value shows as inf, -inf or nan. The text is
// always `width` characters long and never shows a wrong digit.
std::string formatNumberField(double value, int width, int decimals);
