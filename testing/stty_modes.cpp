#include "testing/stty_modes.h"

#include <charconv>
#include <cstddef>
#include <vector>

namespace {

bool hexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The fields of `word` ("500:5:bf:..."), or nothing unless it is hexadecimal
// numbers joined by colons.
std::optional<std::vector<unsigned long>> fields(std::string_view word)
{
    std::vector<unsigned long> values;
    for (;;) {
        const std::size_t colon = word.find(':');
        const std::string_view field = word.substr(0, colon);
        unsigned long value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
        if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
        values.push_back(value);
        if (colon == std::string_view::npos) return values;
        word.remove_prefix(colon + 1);
    }
}

// stty writes every control character there is (NCCS); the named ones at least.
constexpr std::size_t FLAGS = 4;
constexpr std::size_t NAMED_CHARACTERS = VEOL2 + 1;

}  // namespace

std::optional<termios> modesFromStty(std::string_view text, const termios& base)
{
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !hexDigit(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && (hexDigit(text[end]) || text[end] == ':')) ++end;
        const auto values = fields(text.substr(at, end - at));
        at = end;
        if (!values || values->size() < FLAGS + NAMED_CHARACTERS || values->size() > FLAGS + NCCS) continue;
        termios modes = base;
        modes.c_iflag = static_cast<tcflag_t>((*values)[0]);
        modes.c_oflag = static_cast<tcflag_t>((*values)[1]);
        modes.c_cflag = static_cast<tcflag_t>((*values)[2]);
        modes.c_lflag = static_cast<tcflag_t>((*values)[3]);
        for (std::size_t i = 0; i < NCCS; ++i)
            modes.c_cc[i] = i + FLAGS < values->size() ? static_cast<cc_t>((*values)[i + FLAGS]) : 0;
        return modes;
    }
    return std::nullopt;
}
