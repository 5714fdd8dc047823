#include "console/terminal/terminal_size.h"

#include <sys/ioctl.h>

#include "console/terminal/capability.h"

namespace {

constexpr TerminalSize USUAL{80, 24};

}  // namespace

TerminalSize terminalSize(int descriptor)
{
    winsize size{};
    if (ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        return {size.ws_col, size.ws_row};
    const int columns = number("cols");
    const int rows = number("lines");
    return {columns > 0 ? columns : USUAL.columns, rows > 0 ? rows : USUAL.rows};
}
