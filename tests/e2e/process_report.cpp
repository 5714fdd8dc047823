// A stand-in menu program that is no shell (a shell may change its signal
// mask as it starts): writes to the file named by REPORT_FILE what it
// inherited: its blocked and ignored signals, its open descriptors, the
// size variables of its environment, and the terminal's modes, as `stty -g`
// writes them.
#include <dirent.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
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
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(modes.c_iflag),
                      static_cast<unsigned long>(modes.c_oflag), static_cast<unsigned long>(modes.c_cflag),
                      static_cast<unsigned long>(modes.c_lflag));
        report += std::string("modes: ") + text;
        for (const cc_t c : modes.c_cc) {
            std::snprintf(text, sizeof text, ":%x", static_cast<unsigned>(c));
            report += text;
        }
        report += "\n";
    }
    report += "descriptors:";
    for (const int fd : descriptors) report += " " + std::to_string(fd);
    std::ofstream(reportFile) << report << "\n";
    return 0;
}
