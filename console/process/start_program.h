#pragma once

// The hand-over: this program replaced with another of the suite.

#include <string>
#include <string_view>
#include <vector>

// Why no program could be started in place of this one.
struct StartFailure {
    std::string reason;
    int exitStatus;  // 127: not found; 126: found but cannot be executed
};

// Where a program of the suite named `name` is looked for, in order: the
// directory of the running executable (the suite is installed together),
// then each directory of `pathVariable`. Empty entries of PATH are skipped,
// so the current directory is searched only when PATH names it.
std::vector<std::string> programCandidates(std::string_view name, std::string_view ownDirectory,
                                           std::string_view pathVariable);

// The directory of the running executable, or empty when it cannot be told.
std::string ownDirectory();

// Replaces the process with the first candidate that can be started, as
// `name` with no arguments, as a shell would: a file that is not in an
// executable format runs under `shell`. Returns only when none could be,
// with the first found candidate's reason, naming it (126), or 127 when no
// candidate exists; one in a directory that may not be searched does not.
// The shell can be named so that its absence can be tried.
StartFailure replaceProcess(std::string_view name, const std::vector<std::string>& candidates,
                            const std::string& shell = "/bin/sh");
