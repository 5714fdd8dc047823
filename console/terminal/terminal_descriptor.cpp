#include "console/terminal/terminal_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

// The same terminal device as standard input.
bool sameDevice(int fd)
{
    struct stat mine {};
    struct stat input {};
    return fstat(fd, &mine) == 0 && fstat(STDIN_FILENO, &input) == 0 && S_ISCHR(mine.st_mode) &&
           mine.st_rdev == input.st_rdev;
}

}  // namespace

TerminalDescriptor::TerminalDescriptor()
{
    char name[PATH_MAX];
    if (ttyname_r(STDIN_FILENO, name, sizeof name) != 0) return;
    // O_NOCTTY: opening a terminal never makes it the controlling one.
    const int fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (!sameDevice(fd)) {
        close(fd);
        return;
    }
    own_ = fd;
}

TerminalDescriptor::~TerminalDescriptor()
{
    if (own_ >= 0) close(own_);
}

int TerminalDescriptor::input() const
{
    return own_ >= 0 ? own_ : STDIN_FILENO;
}

int TerminalDescriptor::output() const
{
    return own_ >= 0 ? own_ : STDOUT_FILENO;
}
