// Started in the background by a shell with job control: once the file
// named by its argument exists, hands the terminal's foreground to the
// shell's process group, with no signal sent to anyone (SIGTTOU ignored,
// as a background process must have it to do so). Gives up after ten
// seconds.
#include <signal.h>
#include <unistd.h>

#include <csignal>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    std::signal(SIGTTOU, SIG_IGN);
    for (int tries = 0; tries < 1000; ++tries) {
        if (access(argv[1], F_OK) == 0) return tcsetpgrp(STDIN_FILENO, getpgid(getppid())) == 0 ? 0 : 1;
        usleep(10000);
    }
    return 1;
}
