#pragma once

#include <span>
#include <string>
#include <string_view>

#include "weir/weir_row.h"

// The result line: each run of '#' (with at most one '.' inside it) is a
// numeric field for the next quantity, in the order flowrate, length, coeff,
// head; every other character is copied.
inline constexpr std::string_view ROW_TEMPLATE = "####.##   ######.#     #.###   ####.##";

// The line for a solved row, without a line end.
std::string formatWeirRow(const WeirRow& row);

// The same for any template and values; a field beyond the values is blank.
std::string formatTemplate(std::string_view pattern, std::span<const double> values);
