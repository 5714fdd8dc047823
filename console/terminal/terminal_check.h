#pragma once

#include <string>

// Whether the program can take the terminal at all, asked before anything
// is written to it: standard input and output are the same terminal (either
// may be /dev/tty, the controlling terminal), and TERM names a type that
// the terminal database knows and that can move the cursor. Returns the
// type, its entry the current terminal's (setupterm) until the caller
// deletes it (del_curterm); throws a std::runtime_error that says what is
// wrong (anything from outside shown as printable.h shows it).
std::string checkedTerminalType();
