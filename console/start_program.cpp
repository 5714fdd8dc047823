#include "console/start_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

StartFailure replaceProcess(std::string_view name, const std::vector<std::string>& candidates)
{
    const std::string program(name);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    StartFailure failure{127, std::strerror(ENOENT)};
    for (const auto& candidate : candidates) {
        if (access(candidate.c_str(), F_OK) != 0) continue;
        execv(candidate.c_str(), argv);
        // Found but not runnable: remember why, and look further as a shell would.
        if (failure.exitStatus == 127) failure = {126, candidate + ": " + std::strerror(errno)};
    }
    return failure;
}
