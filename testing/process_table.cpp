#include "testing/process_table.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::optional<ProcessInfo> processInfo(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The name is in parentheses and may hold anything, spaces and ')' too.
    const auto open = line.find('(');
    // Searching from the end keeps a name such as "a) b" whole.
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.name = line.substr(open + 1, close - open - 1);
    std::istringstream fields(line.substr(close + 1));
    if (!(fields >> info.state >> info.parent >> info.group >> info.session)) return std::nullopt;
    return info;
}

std::vector<ProcessInfo> processesInSession(pid_t session)
{
    std::vector<ProcessInfo> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string number = entry.path().filename();
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto info = processInfo(std::stoi(number));
        if (info && info->session == session) found.push_back(*info);
    }
    return found;
}

std::vector<ProcessInfo> processesNamed(const std::string& name, pid_t session)
{
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& info : processesInSession(session))
        if (info.name == name) found.push_back(info);
    return found;
}

// A zombie keeps its /proc entry until its parent reaps it, so the state counts too.
bool processEnded(pid_t pid)
{
    const auto info = processInfo(pid);
    return !info || info->state == 'Z' || info->state == 'X';
}

long long timesRun(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    // slices stays -1 when the file can't be opened, apart from a true count of 0.
    long long running = 0, waiting = 0, slices = -1;
    schedstat >> running >> waiting >> slices;
    return slices;
}

std::chrono::milliseconds processCpuTime(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = 0;
    if (schedstat >> nanoseconds)
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(nanoseconds));
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::chrono::milliseconds(0);
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    // Counting starts at 3 because the pid and name are already cut off.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoll(field);
        if (i == 15) system = std::stoll(field);
    }
    // Multiplying first keeps fractions of a second: 7 ticks at 100 a second give 70 ms.
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

std::optional<ProcessIo> processIo(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::optional<long long> read;
    std::optional<long long> written;
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") read = value;
        if (name == "wchar:") written = value;
    }
    if (!read || !written) return std::nullopt;
    return ProcessIo{*read, *written};
}
