#pragma once

#include <string>

// The terminal database asked directly, as a program that writes to a
// terminal of type `term` asks it: a string capability as tputs expands
// it, so that its padding (vt100's "$<2>") is never taken for text, or
// empty where the type has none. Independent of the program under test,
// so that a test can tell what the program should have written.
std::string capabilityBytes(const std::string& term, const std::string& name);
