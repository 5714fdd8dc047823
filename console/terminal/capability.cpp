#include "console/terminal/capability.h"

#include <curses.h>
#include <term.h>

#include <cstdio>
#include <cstring>

namespace {

int putToStdout(int c)
{
    return std::putchar(c);
}

std::string* expansionTarget = nullptr;
int putToExpansion(int c)
{
    expansionTarget->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

// The capabilities are looked up in the terminal's entry by name here, not
// through tigetstr, whose first call builds an index of every name (8 KB
// for a handful of look-ups). The entry holds the standard capabilities in
// the order of strnames and boolnames, then the extended ones in the order
// of their names (the booleans', the numbers', then the strings').
std::string_view capability(const char* name)
{
    if (cur_term == nullptr) return {};
    const TERMTYPE& type = cur_term->type;
    const auto value = [](const char* s) {
        return s == nullptr || s == reinterpret_cast<const char*>(-1)
                   ? std::string_view()
                   : std::string_view(s);  // absent, cancelled
    };
    const int standard = type.num_Strings - type.ext_Strings;
    for (int i = 0; i < standard && strnames[i] != nullptr; ++i)
        if (std::strcmp(strnames[i], name) == 0) return value(type.Strings[i]);
    const int names = type.ext_Booleans + type.ext_Numbers;
    for (int i = 0; i < type.ext_Strings; ++i)
        if (std::strcmp(type.ext_Names[names + i], name) == 0) return value(type.Strings[standard + i]);
    return {};
}

bool flag(const char* name)
{
    if (cur_term == nullptr) return false;
    const TERMTYPE& type = cur_term->type;
    const int standard = type.num_Booleans - type.ext_Booleans;
    for (int i = 0; i < standard && boolnames[i] != nullptr; ++i)
        if (std::strcmp(boolnames[i], name) == 0) return type.Booleans[i] == TRUE;
    for (int i = 0; i < type.ext_Booleans; ++i)
        if (std::strcmp(type.ext_Names[i], name) == 0) return type.Booleans[standard + i] == TRUE;
    return false;
}

void send(std::string_view value)
{
    if (!value.empty()) tputs(std::string(value).c_str(), 1, putToStdout);
}

std::string expanded(std::string_view value)
{
    std::string bytes;
    if (value.empty()) return bytes;
    expansionTarget = &bytes;
    tputs(std::string(value).c_str(), 1, putToExpansion);
    expansionTarget = nullptr;
    return bytes;
}
