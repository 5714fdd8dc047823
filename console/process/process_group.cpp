#include "console/process/process_group.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The parent of `process`, from the process table; 0 when it cannot be read.
pid_t parentOf(pid_t process)
{
    if (process == getpid()) return getppid();
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream rest(stat.substr(nameEnd + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return rest ? parent : 0;
}

}  // namespace

bool processGroupOrphaned()
{
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    for (pid_t process = getpid();;) {
        const pid_t parent = parentOf(process);
        if (parent <= 0) return false;  // not to be read: the kernel will say
        const pid_t parentGroup = getpgid(parent);
        if (parentGroup < 0) return false;
        if (parentGroup != group) return getsid(parent) != session;
        process = parent;  // a shell without job control, in the program's own group
    }
}
