#include "console/screen_left_behind.h"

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
