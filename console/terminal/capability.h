#pragma once

#include <string>
#include <string_view>
#include <vector>

// The current terminal's capabilities (after setupterm), looked up by name
// with terminfo's own functions, and the one way one becomes bytes: through
// tputs, which carries out its padding; written raw, vt100's "$<2>" would
// be text on the screen.

// A string capability, or empty when the terminal has none or the name is
// no string's.
std::string_view capability(const char* name);
// A boolean capability: whether the terminal has it.
bool flag(const char* name);
// A numeric capability, or nothing where the terminal has none.
int number(const char* name);

// The names of the entry's extended string capabilities (those beyond the
// standard ones: kDC5, BE, ...). Terminfo has no function that lists them;
// this is the one place that reads them from the entry.
std::vector<std::string_view> extendedStringNames();

// The bytes tputs sends for `value`, padding carried out: what goes to the
// terminal, or into a signal handler's copy where tputs cannot be called.
std::string expanded(std::string_view value);
// The same for the parametrised capability `name` with its parameters
// (tiparm); empty where the terminal has none.
std::string expanded(const char* name, int first, int second = 0);
