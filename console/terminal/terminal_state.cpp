#include "console/terminal/terminal_state.h"

#include <termios.h>
#include <unistd.h>

bool inBackground()
{
    static const pid_t group = getpgrp();  // the program's own, which nothing changes
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground > 0 && foreground != group;
}

bool terminalThere()
{
    termios modes{};
    return tcgetattr(STDIN_FILENO, &modes) == 0;
}
