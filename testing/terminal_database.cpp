#include "testing/terminal_database.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <stdexcept>

namespace {

std::string* expansion = nullptr;

int collect(int c)
{
    expansion->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

TerminalEntry::TerminalEntry(const std::string& term)
{
    const int nowhere = open("/dev/null", O_WRONLY);
    int status = 0;
    set_curterm(nullptr);
    known_ = setupterm(term.c_str(), nowhere, &status) == OK;
    close(nowhere);
}

TerminalEntry::~TerminalEntry()
{
    // A type the library refuses (a generic or hardcopy one) may still
    // leave its entry read.
    if (cur_term != nullptr) del_curterm(cur_term);
}

std::string capabilityBytes(const std::string& term, const std::string& name)
{
    const TerminalEntry entry(term);
    if (!entry.known()) throw std::runtime_error("the terminal database has no type " + term);
    std::string bytes;
    const char* value = tigetstr(name.c_str());
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
        expansion = &bytes;
        tputs(value, 1, collect);
        expansion = nullptr;
    }
    return bytes;
}
