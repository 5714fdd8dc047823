#include "console/terminal_state.h"

#include <termios.h>
#include <unistd.h>

bool inBackground()
{
    // A failed tcgetpgrp gives -1, so the answer is then false.
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground > 0 && foreground != getpgrp();
}

bool terminalThere()
{
    termios modes{};
    return tcgetattr(STDIN_FILENO, &modes) == 0;
}
