// A stand-in menu program that is no shell (a shell may change its signal
// mask as it starts): writes to the file named by REPORT_FILE what it
// inherited: its blocked and ignored signals, its open descriptors, and the
// size variables of its environment.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

int main()
{
    const char* reportFile = std::getenv("REPORT_FILE");
    if (reportFile == nullptr) return 2;
    std::string report;
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) report += line + "\n";
    }
    std::set<int> descriptors;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(fds))
            if (entry->d_name[0] != '.') descriptors.insert(std::atoi(entry->d_name));
        descriptors.erase(dirfd(fds));
        closedir(fds);
    }
    for (const char* name : {"LINES", "COLUMNS"}) {
        const char* value = std::getenv(name);
        report += std::string(name) + "=" + (value != nullptr ? value : "(unset)") + "\n";
    }
    report += "descriptors:";
    for (const int fd : descriptors) report += " " + std::to_string(fd);
    std::ofstream(reportFile) << report << "\n";
    return 0;
}
