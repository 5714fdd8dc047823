#pragma once

#include <optional>
#include <string>

#include "console/input/key_table.h"

// The key table of terminal type `term` as the installed terminal
// database has it, or nothing when the database does not know it. Leaves
// no terminal set up.
std::optional<KeyTable> terminfoKeyTable(const std::string& term);
