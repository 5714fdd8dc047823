#include "console/terminal/terminal_modes.h"

#include <cstddef>

termios programModes(const termios& user)
{
    termios modes = user;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN | ISIG);
    modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | PARMRK | BRKINT);
#ifdef IUCLC
    modes.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONLRET | ONOCR);
#ifdef OLCUC
    modes.c_oflag &= ~static_cast<tcflag_t>(OLCUC);
#endif
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

namespace {

tcflag_t merged(tcflag_t user, tcflag_t program, tcflag_t found)
{
    const tcflag_t changed = program ^ found;
    return (user & ~changed) | (found & changed);
}

}  // namespace

termios mergedUserModes(const termios& user, const termios& program, const termios& found) noexcept
{
    termios modes = user;
    modes.c_iflag = merged(user.c_iflag, program.c_iflag, found.c_iflag);
    modes.c_oflag = merged(user.c_oflag, program.c_oflag, found.c_oflag);
    modes.c_cflag = merged(user.c_cflag, program.c_cflag, found.c_cflag);
    modes.c_lflag = merged(user.c_lflag, program.c_lflag, found.c_lflag);
    if (found.c_line != program.c_line) modes.c_line = found.c_line;
    for (std::size_t i = 0; i < NCCS; ++i)
        if (found.c_cc[i] != program.c_cc[i]) modes.c_cc[i] = found.c_cc[i];
    if (cfgetispeed(&found) != cfgetispeed(&program)) cfsetispeed(&modes, cfgetispeed(&found));
    if (cfgetospeed(&found) != cfgetospeed(&program)) cfsetospeed(&modes, cfgetospeed(&found));
    return modes;
}
