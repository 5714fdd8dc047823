#include "console/terminal/printable.h"

std::string printable(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 32 || byte >= 127 ? '?' : c;
    }
    return out;
}
