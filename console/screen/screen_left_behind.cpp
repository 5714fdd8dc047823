#include "console/screen/screen_left_behind.h"

#include <algorithm>

std::size_t rowsLeftBehind(std::span<const std::string> rows)
{
    std::size_t count = rows.size();
    while (count > 0 && rows[count - 1].find_first_not_of(' ') == std::string::npos) --count;
    return count;
}

std::string screenLeftBehind(std::span<const std::string> rows)
{
    std::string text;
    for (const auto& row : rows.first(rowsLeftBehind(rows))) {
        const auto end = row.find_last_not_of(' ');
        text.append(row, 0, end == std::string::npos ? 0 : end + 1);
        text += '\n';
    }
    return text;
}

LeftBehind leftBehind(std::span<const std::string> rows, const Leaving& leaving)
{
    if (rows.empty()) return {};
    const int bottom = std::max(leaving.terminalRows - 1, 0);
    if (leaving.tooSmall) return {bottom, false, screenLeftBehind(rows)};
    const int below = static_cast<int>(rowsLeftBehind(rows));
    return {std::min(below, bottom), below > bottom,
            leaving.alternateScreen ? screenLeftBehind(rows) : std::string()};
}
