#include "console/input/escape_delay.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

std::optional<int> escapeDelayFrom(const char* value)
{
    if (value == nullptr) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long milliseconds = std::strtol(value, &end, 0);
    if (end == value || *end != '\0' || errno == ERANGE || milliseconds < 0 || milliseconds > INT_MAX)
        return std::nullopt;
    return static_cast<int>(milliseconds);
}
