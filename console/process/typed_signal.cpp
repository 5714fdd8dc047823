#include "console/process/typed_signal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

void answerTypedSignal(const TerminalSignal& typed)
{
    if (typed.discardInput) tcflush(STDIN_FILENO, TCIFLUSH);
    if (typed.signal == SIGTSTP)
        raise(SIGTSTP);
    else
        kill(0, typed.signal);
}
