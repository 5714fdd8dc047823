#include "console/start_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

std::vector<std::string> programCandidates(std::string_view name, std::string_view ownDirectory,
                                           std::string_view pathVariable)
{
    std::vector<std::string> candidates;
    const auto add = [&](std::string_view directory) {
        if (!directory.empty()) candidates.push_back(std::string(directory) + "/" + std::string(name));
    };
    add(ownDirectory);
    while (!pathVariable.empty()) {
        const auto colon = pathVariable.find(':');
        add(pathVariable.substr(0, colon));
        pathVariable.remove_prefix(colon == std::string_view::npos ? pathVariable.size() : colon + 1);
    }
    return candidates;
}

std::string ownDirectory()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

ProgramNotStarted replaceProcess(std::string_view name, const std::vector<std::string>& candidates)
{
    const std::string program(name);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    std::optional<ProgramNotStarted> first;
    for (const auto& candidate : candidates) {
        execv(candidate.c_str(), argv);
        if (errno == ENOEXEC) {
            // A script without "#!": run it with the shell, as a shell does.
            char* const shellArgv[] = {const_cast<char*>("sh"), const_cast<char*>(candidate.c_str()),
                                       nullptr};
            execv("/bin/sh", shellArgv);
        }
        if (errno == ENOENT || errno == ENOTDIR) continue;  // not here: look further
        // Found but not runnable: keep the first reason, and look further as a shell would.
        if (!first) first.emplace(program, candidate + ": " + std::strerror(errno), 126);
    }
    if (first) return *first;
    return ProgramNotStarted(program, std::strerror(ENOENT), 127);
}
