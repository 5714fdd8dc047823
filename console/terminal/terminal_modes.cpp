#include "console/terminal/terminal_modes.h"

#include <cstring>

termios programModes(const termios& user)
{
    termios modes = user;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN | ISIG);
    modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | PARMRK | BRKINT);
#ifdef IUCLC
    modes.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL);
#ifdef OLCUC
    modes.c_oflag &= ~static_cast<tcflag_t>(OLCUC);
#endif
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
