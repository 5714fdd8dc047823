#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// A command run to its end without a terminal: standard input from
// /dev/null, both outputs kept. No shell; argv[0] is looked up in PATH.
// One still running at the deadline is killed, with every process it
// started, and its errors then end with a line that says so.
struct CommandResult {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string output;
    std::string errors;
};
CommandResult runCommand(std::vector<std::string> argv,
                         const std::vector<std::pair<std::string, std::string>>& environment = {},
                         std::chrono::milliseconds deadline = std::chrono::seconds(10));

// The executable file `name` names along this process's PATH, as runCommand
// would start it, or empty when there is none: a test that needs an optional
// tool skips without it.
std::string findOnPath(const std::string& name);
