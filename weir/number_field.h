#pragma once

#include <string>

// Shows `value` in a field of `width` characters with `decimals` digits after
// the point, right-aligned. The value is rounded half away from zero on its
// shortest decimal form. When it does not fit, fewer decimals are shown, then
// an exponent form, then the field is filled with '*'; a non-finite value
// shows as inf, -inf or nan. The text is always `width` characters long and
// never shows a wrong digit.
std::string formatNumberField(double value, int width, int decimals);
