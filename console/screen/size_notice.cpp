#include "console/screen/size_notice.h"

#include <algorithm>

namespace {

std::string sizeText(TerminalSize size)
{
    return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

// `units` joined by blanks into lines of at most `width`; a unit longer than
// a line is cut into pieces of a line each.
std::vector<std::string> wrapped(const std::vector<std::string>& units, std::size_t width)
{
    std::vector<std::string> lines;
    for (const auto& unit : units) {
        if (!lines.empty() && lines.back().size() + 1 + unit.size() <= width) {
            lines.back() += ' ' + unit;
            continue;
        }
        for (std::size_t at = 0; at < unit.size(); at += width) lines.push_back(unit.substr(at, width));
    }
    return lines;
}

// The units as single words, a size's "80 x 24" becoming three.
std::vector<std::string> words(const std::vector<std::string>& units)
{
    std::vector<std::string> words;
    for (const auto& unit : units)
        for (std::size_t at = 0; at < unit.size();) {
            const std::size_t blank = std::min(unit.find(' ', at), unit.size());
            words.push_back(unit.substr(at, blank - at));
            at = blank + 1;
        }
    return words;
}

}  // namespace

std::vector<std::string> sizeNotice(TerminalSize needed, TerminalSize present, TerminalSize room)
{
    if (room.columns <= 0 || room.rows <= 0) return {};
    const auto width = static_cast<std::size_t>(room.columns);
    const auto height = static_cast<std::size_t>(room.rows);
    const std::string need = sizeText(needed);
    const std::string have = sizeText(present);
    const std::vector<std::string> sentence = {"weirs",    "needs", "a",   "terminal", "of",
                                               need + ";", "this",  "one", "is",       have};
    const std::vector<std::string> shortForm = {need, "needed,", have, "here"};
    for (const auto* form : {&sentence, &shortForm}) {
        const bool unitsFit = std::all_of(form->begin(), form->end(),
                                          [&](const std::string& unit) { return unit.size() <= width; });
        auto lines = wrapped(*form, width);
        if (unitsFit && lines.size() <= height) return lines;
    }
    auto lines = wrapped(words(shortForm), width);
    lines.resize(std::min(lines.size(), height));
    return lines;
}
