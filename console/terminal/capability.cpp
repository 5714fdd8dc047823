#include "console/terminal/capability.h"

#include <curses.h>
#include <term.h>
#include <termcap.h>

namespace {

// tigetstr answers (char*)-1 for a name that is no string's.
bool present(const char* value)
{
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::string* expansionTarget = nullptr;
int putToExpansion(int c)
{
    expansionTarget->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

std::string_view capability(const char* name)
{
    if (cur_term == nullptr) return {};
    const char* value = tigetstr(name);
    return present(value) ? std::string_view(value) : std::string_view();
}

bool flag(const char* name)
{
    return cur_term != nullptr && tigetflag(name) > 0;
}

int number(const char* name)
{
    return cur_term != nullptr ? tigetnum(name) : -1;
}

// The entry keeps the extended names after the standard ones' values: the
// booleans', the numbers', then the strings'.
std::vector<std::string_view> extendedStringNames()
{
    std::vector<std::string_view> names;
    if (cur_term == nullptr) return names;
    const TERMTYPE& type = cur_term->type;
    const int firstString = type.ext_Booleans + type.ext_Numbers;
    for (int i = 0; i < type.ext_Strings; ++i)
        if (const char* name = type.ext_Names[firstString + i]) names.emplace_back(name);
    return names;
}

// Padding only where the terminal needs it, as terminfo's rule says: not
// where it does flow control of its own (xon), nor below the speed from
// which it needs padding (pb). tputs applies that rule only for a curses
// screen, and pads always without one; a speed of 0 (ospeed) makes its
// padding none.
std::string expanded(std::string_view value)
{
    std::string bytes;
    if (value.empty()) return bytes;
    const short speed = ospeed;
    const int paddingFrom = number("pb");
    if (flag("xon") || (paddingFrom > 0 && baudrate() < paddingFrom)) ospeed = 0;
    expansionTarget = &bytes;
    tputs(std::string(value).c_str(), 1, putToExpansion);
    expansionTarget = nullptr;
    ospeed = speed;
    return bytes;
}

std::string expanded(const char* name, int first, int second)
{
    const std::string_view value = capability(name);
    if (value.empty()) return {};
    return expanded(tiparm(value.data(), first, second));
}
