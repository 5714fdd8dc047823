#include "console/screen/cursor_motion.h"

#include <vector>

namespace {

using Code = ScreenCodes::Parametrised;

// `step` n times; nothing where the terminal has no such step.
std::optional<std::string> repeated(const std::string& step, int n)
{
    if (step.empty()) return std::nullopt;
    std::string bytes;
    bytes.reserve(step.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) bytes += step;
    return bytes;
}

std::optional<std::string> parametrised(const ScreenCodes& codes, Code code, int first, int second = 0)
{
    if (!codes.parametrised) return std::nullopt;
    std::string bytes = codes.parametrised(code, first, second);
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

// The shortest of those there are; nothing when none is.
std::optional<std::string> shortest(std::vector<std::optional<std::string>> ways)
{
    std::optional<std::string> best;
    for (auto& way : ways)
        if (way && (!best || way->size() < best->size())) best = std::move(way);
    return best;
}

std::optional<std::string> vertical(const ScreenCodes& codes, int from, int to)
{
    if (from == to) return std::string();
    const int n = to > from ? to - from : from - to;
    if (to > from)
        return shortest({repeated(codes.down, n), parametrised(codes, Code::DownBy, n),
                         parametrised(codes, Code::ToRow, to)});
    return shortest(
        {repeated(codes.up, n), parametrised(codes, Code::UpBy, n), parametrised(codes, Code::ToRow, to)});
}

// Along the row, without a carriage return.
std::optional<std::string> along(const ScreenCodes& codes, int from, int to, std::string_view shownRow)
{
    if (from == to) return std::string();
    if (to < from) {
        const int n = from - to;
        return shortest({repeated(codes.left, n), parametrised(codes, Code::LeftBy, n)});
    }
    const int n = to - from;
    std::optional<std::string> rewritten;
    if (static_cast<std::size_t>(to) <= shownRow.size())
        rewritten = std::string(shownRow.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n)));
    return shortest({repeated(codes.right, n), parametrised(codes, Code::RightBy, n), std::move(rewritten)});
}

std::optional<std::string> horizontal(const ScreenCodes& codes, int from, int to, std::string_view shownRow)
{
    std::optional<std::string> fromStart;
    if (!codes.carriageReturn.empty())
        if (auto rest = along(codes, 0, to, shownRow)) fromStart = codes.carriageReturn + *rest;
    return shortest(
        {along(codes, from, to, shownRow), parametrised(codes, Code::ToColumn, to), std::move(fromStart)});
}

}  // namespace

std::string cursorMotion(const ScreenCodes& codes, std::optional<Place> from, Place to,
                         std::string_view shownRow)
{
    const auto address = parametrised(codes, Code::Address, to.row, to.column);
    if (!from) return address.value_or(std::string());
    if (*from == to) return {};
    std::optional<std::string> stepwise;
    const auto down = vertical(codes, from->row, to.row);
    const auto across = horizontal(codes, from->column, to.column, shownRow);
    if (down && across) stepwise = *down + *across;
    return shortest({address, std::move(stepwise)}).value_or(std::string());
}
