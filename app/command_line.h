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
};

// The arguments after the program's name in main's argc and argv. A
// program started with an empty argv has argc 0 and no name either.
std::span<const char* const> argumentsAfterName(int argc, const char* const* argv);

// Reads the arguments after the program's name. The first one decides:
// --help or --version, or anything else refused (so `--help x` is help and
// `x --help` is refused); with none, the program runs.
CommandLine readCommandLine(std::span<const char* const> arguments);

// The text of --help.
extern const std::string_view USAGE;
