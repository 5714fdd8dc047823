#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where a program of the suite named `name` is looked for, in order: the
// directory of the running executable (the suite is installed together),
// then each directory of `pathVariable`. Empty entries of PATH are skipped,
// so the current directory is searched only when PATH names it.
std::vector<std::string> programCandidates(std::string_view name, std::string_view ownDirectory,
                                           std::string_view pathVariable);

// The directory of the running executable, or empty when it cannot be told.
std::string ownDirectory();

struct StartFailure {
    int exitStatus;  // 127: not found; 126: found but cannot be executed
    std::string reason;
};

// Replaces the process with the first candidate that can be executed, as
// `name` with no arguments. Returns only when none could be.
StartFailure replaceProcess(std::string_view name, const std::vector<std::string>& candidates);
