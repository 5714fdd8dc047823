#include "console/process/start_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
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

namespace {

// The interpreter named by the "#!" line `path` starts with, read as the
// kernel reads it: up to the first blank or line end, so that a CR before
// the line end is part of the name. Empty when there is no such line.
std::string hashBangInterpreter(const std::string& path)
{
    char start[256];  // the kernel looks no further for the line
    std::ifstream file(path, std::ios::binary);
    file.read(start, sizeof start);
    std::string_view line(start, static_cast<std::size_t>(file.gcount()));
    if (!line.starts_with("#!")) return {};
    line.remove_prefix(2);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    return std::string(line.substr(0, line.find_first_of(std::string_view(" \t\n\0", 4))));
}

// Why `path`, which is there, could not be started, exec having said `error`.
std::string cannotRun(const std::string& path, int error)
{
    // exec says only "Permission denied" of a directory, which sends the
    // reader to its modes.
    struct stat file {};
    if (error == EACCES && stat(path.c_str(), &file) == 0 && S_ISDIR(file.st_mode))
        return path + ": " + std::strerror(EISDIR);
    if (error != ENOENT && error != ENOTDIR) return path + ": " + std::strerror(error);
    // The file exists, so what exec could not find is what runs it.
    std::string interpreter = hashBangInterpreter(path);
    if (!interpreter.empty()) interpreter += ' ';
    return path + ": its interpreter " + interpreter + "cannot be run (" + std::strerror(error) + ")";
}

}  // namespace

StartFailure replaceProcess(std::string_view name, const std::vector<std::string>& candidates,
                            const std::string& shell)
{
    const std::string program(name);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    std::optional<StartFailure> first;
    for (const auto& candidate : candidates) {
        execv(candidate.c_str(), argv);
        // The file's own reason: a shell that cannot be started either would
        // otherwise turn it into a "not found".
        const int error = errno;
        if (error == ENOEXEC) {
            // A script without "#!": run it with the shell, as a shell does.
            char* const shellArgv[] = {const_cast<char*>("sh"), const_cast<char*>(candidate.c_str()),
                                       nullptr};
            execv(shell.c_str(), shellArgv);
        }
        // ENOENT and ENOTDIR say something is missing, the file or its
        // interpreter; EACCES, that the file may not be run or that a
        // directory on the way to it may not be searched. A file that cannot
        // be looked at is not here: a shell too passes over a directory of
        // PATH it may not search.
        struct stat file {};
        if ((error == ENOENT || error == ENOTDIR || error == EACCES) && stat(candidate.c_str(), &file) != 0 &&
            (errno == ENOENT || errno == ENOTDIR || errno == EACCES))
            continue;  // not here: look further
        // Found but not runnable: keep the first reason, and look further as a shell would.
        if (!first) first = StartFailure{cannotRun(candidate, error), 126};
    }
    if (first) return *first;
    return {std::strerror(ENOENT), 127};
}
