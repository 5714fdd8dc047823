#include "console/terminal/capability.h"

#include <curses.h>
#include <term.h>

#include <cstdio>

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

std::string_view capability(const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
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
