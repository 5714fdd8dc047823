#include "tests/console/terminal/terminfo_key_table.h"

#include "console/terminal/terminal_key_table.h"
#include "testing/terminal_database.h"

std::optional<KeyTable> terminfoKeyTable(const std::string& term)
{
    const TerminalEntry entry(term);
    if (!entry.known()) return std::nullopt;
    return terminalKeyTable();
}
