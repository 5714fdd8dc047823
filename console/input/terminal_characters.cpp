#include "console/input/terminal_characters.h"

#include <unistd.h>

#include <csignal>

namespace {

std::optional<unsigned char> enabled(cc_t character)
{
    if (character == _POSIX_VDISABLE) return std::nullopt;
    return static_cast<unsigned char>(character);
}

}  // namespace

TerminalCharacters terminalCharactersOf(const termios& modes)
{
    if ((modes.c_lflag & ISIG) == 0) return {};  // signals off (a kiosk, a menu): keys like any other
    return {enabled(modes.c_cc[VINTR]), enabled(modes.c_cc[VQUIT]), enabled(modes.c_cc[VSUSP]),
            (modes.c_lflag & NOFLSH) == 0};
}

std::optional<int> TerminalCharacters::signalOf(unsigned char byte) const
{
    if (interrupt == byte) return SIGINT;
    if (quit == byte) return SIGQUIT;
    if (suspend == byte) return SIGTSTP;
    return std::nullopt;
}
