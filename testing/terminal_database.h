#pragma once

#include <string>

// The terminal database asked directly, as a program that writes to a
// terminal of type `term` asks it, independent of the program under test,
// so that a test can tell what the program should have written.

// Makes `term`'s entry the current terminal's (setupterm, writing nowhere)
// for as long as this lives; known() says whether the database has it.
class TerminalEntry {
public:
    explicit TerminalEntry(const std::string& term);
    ~TerminalEntry();
    TerminalEntry(const TerminalEntry&) = delete;
    TerminalEntry& operator=(const TerminalEntry&) = delete;
    bool known() const { return known_; }

private:
    bool known_ = false;
};

// A string capability as tputs expands it, so that its padding (vt100's
// "$<2>") is never taken for text, or empty where the type has none.
// Throws std::runtime_error for a type the database does not have.
std::string capabilityBytes(const std::string& term, const std::string& name);
