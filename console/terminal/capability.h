#pragma once

#include <string>
#include <string_view>

// The current terminal's capabilities (after setupterm or newterm), and the
// one way one goes out: through tputs, which carries out its padding;
// written raw, vt100's "$<2>" would be text on the screen.

// A string capability, or empty when the terminal has none or the name is
// no string's.
std::string_view capability(const char* name);
// A boolean capability: whether the terminal has it.
bool flag(const char* name);

// Sends `value` to standard output through tputs (not flushed).
void send(std::string_view value);

// The bytes tputs sends for `value`, for a place where tputs cannot be
// called (a signal handler).
std::string expanded(std::string_view value);
