#include "console/terminal/capability.h"

#include <curses.h>
#include <term.h>

std::string_view capability(const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}
