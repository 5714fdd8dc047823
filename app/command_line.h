#pragma once

#include <span>
#include <string>
#include <string_view>

// What the command line asks for. The program takes nothing for its work;
// --help and --version only describe it.
struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string refused;  // the argument not understood, as given
    std::string after;    // the option it followed, when it came after one
};

// The arguments after the program's name in main's argc and argv. A
// program started with an empty argv has argc 0 and no name either.
std::span<const char* const> argumentsAfterName(int argc, const char* const* argv);

// Reads the arguments after the program's name: none, the program runs;
// --help or --version alone; anything else is refused, and so is any
// argument after --help or --version (`--help x` as well as `x --help`).
CommandLine readCommandLine(std::span<const char* const> arguments);

// The text of --help.
extern const std::string_view USAGE;
