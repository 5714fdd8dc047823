#include "tests/console/terminal/terminfo_key_table.h"

#include "console/terminal/terminal_key_table.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

std::optional<KeyTable> terminfoKeyTable(const std::string& term)
{
    const int nowhere = open("/dev/null", O_WRONLY);
    int status = 0;
    set_curterm(nullptr);
    const bool known = setupterm(term.c_str(), nowhere, &status) == OK;
    close(nowhere);
    // A type the library refuses (a generic or hardcopy one) may still
    // leave its entry read.
    if (!known) {
        if (cur_term != nullptr) del_curterm(cur_term);
        return std::nullopt;
    }
    KeyTable table = terminalKeyTable();
    del_curterm(cur_term);
    return table;
}
