#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/screen/screen_codes.h"

// A place on the screen, 0-based.
struct Place {
    int row = 0;
    int column = 0;
    bool operator==(const Place&) const = default;
};

// The fewest bytes that take the cursor from `from` to `to`: the address
// (cup), or a move to the row (vpa, cud1 or cuu1 repeated, cud, cuu) and
// one to the column (hpa, cuf1 or cub1 repeated, cuf, cub, a carriage
// return and one of these, or the cells between written again as they
// stand: `shownRow` is what row `to.row` shows). From an unknown place
// (nothing), the address alone. Empty when the cursor is there already.
std::string cursorMotion(const ScreenCodes& codes, std::optional<Place> from, Place to,
                         std::string_view shownRow);
