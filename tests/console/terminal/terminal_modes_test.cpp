#include "console/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/termios_difference.h"

namespace {

// A user's modes with every bit the recipe names set, and others it must
// leave alone.
termios userModes()
{
    termios modes{};
    modes.c_iflag =
        ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | PARMRK | BRKINT | IUCLC | IMAXBEL | IUTF8 | INPCK;
    modes.c_oflag = OPOST | ONLCR | OCRNL | OLCUC | ONLRET | ONOCR | TAB3;
    modes.c_cflag = CS7 | PARENB | CREAD | HUPCL;
    modes.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN | ISIG | NOFLSH | ECHOCTL | TOSTOP;
    modes.c_cc[VMIN] = 5;
    modes.c_cc[VTIME] = 3;
    modes.c_cc[VINTR] = 0x01;
    modes.c_cc[VERASE] = 0x08;
    cfsetispeed(&modes, B9600);
    cfsetospeed(&modes, B9600);
    return modes;
}

TEST(ProgramModes, EachBitAsTheRecipeSays)
{
    struct Row {
        const char* bit;
        tcflag_t termios::*field;
        tcflag_t mask;
        bool on;  // in the program's modes
    };
    const Row rows[] = {
        {"ICANON", &termios::c_lflag, ICANON, false},
        {"ECHO", &termios::c_lflag, ECHO, false},
        {"ECHOE", &termios::c_lflag, ECHOE, false},
        {"ECHOK", &termios::c_lflag, ECHOK, false},
        {"ECHONL", &termios::c_lflag, ECHONL, false},
        {"IEXTEN", &termios::c_lflag, IEXTEN, false},
        {"ISIG", &termios::c_lflag, ISIG, false},
        {"ISTRIP", &termios::c_iflag, ISTRIP, false},
        {"INLCR", &termios::c_iflag, INLCR, false},
        {"IGNCR", &termios::c_iflag, IGNCR, false},
        {"ICRNL", &termios::c_iflag, ICRNL, false},
        {"IXON", &termios::c_iflag, IXON, false},
        {"IXOFF", &termios::c_iflag, IXOFF, false},
        {"PARMRK", &termios::c_iflag, PARMRK, false},
        {"BRKINT", &termios::c_iflag, BRKINT, false},
        {"IUCLC", &termios::c_iflag, IUCLC, false},
        {"ONLCR", &termios::c_oflag, ONLCR, false},
        {"OCRNL", &termios::c_oflag, OCRNL, false},
        {"OLCUC", &termios::c_oflag, OLCUC, false},
        // the user's own, untouched
        {"IMAXBEL", &termios::c_iflag, IMAXBEL, true},
        {"IUTF8", &termios::c_iflag, IUTF8, true},
        {"INPCK", &termios::c_iflag, INPCK, true},
        {"OPOST", &termios::c_oflag, OPOST, true},
        {"ONLRET", &termios::c_oflag, ONLRET, false},
        {"ONOCR", &termios::c_oflag, ONOCR, false},
        {"TAB3", &termios::c_oflag, TABDLY, true},
        {"NOFLSH", &termios::c_lflag, NOFLSH, true},
        {"ECHOCTL", &termios::c_lflag, ECHOCTL, true},
        {"TOSTOP", &termios::c_lflag, TOSTOP, true},
        {"PARENB", &termios::c_cflag, PARENB, true},
        {"CS7", &termios::c_cflag, CSIZE, true},
        {"HUPCL", &termios::c_cflag, HUPCL, true},
    };
    const termios user = userModes();
    const termios program = programModes(user);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bit);
        EXPECT_EQ(program.*row.field & row.mask, row.on ? user.*row.field & row.mask : 0u);
    }
    EXPECT_EQ(program.c_cc[VMIN], 1) << "a terminal left so still waits for input: a shell there reads on";
    EXPECT_EQ(program.c_cc[VTIME], 0);
    EXPECT_EQ(program.c_cc[VINTR], 0x01) << "the user's characters stay the user's";
    EXPECT_EQ(program.c_cc[VERASE], 0x08);
    EXPECT_EQ(cfgetispeed(&program), B9600);
    EXPECT_EQ(cfgetospeed(&program), B9600);
}

// A change made from outside while the program holds the terminal (stty
// -F), found at a take-back where nothing was lent: each difference from
// the program's modes is the user's change, and nothing else is.
TEST(MergedUserModes, EachDifferenceFromTheProgramsModesIsTheUsersChange)
{
    struct Row {
        const char* change;
        void (*make)(termios&);    // to the program's modes, from outside
        void (*expect)(termios&);  // what it makes of the user's
    };
    const Row rows[] = {
        {"none: the program's raw modes are never the user's", [](termios&) {}, [](termios&) {}},
        {"erase ^H", [](termios& m) { m.c_cc[VERASE] = 0x08; }, [](termios& m) { m.c_cc[VERASE] = 0x08; }},
        {"intr ^X", [](termios& m) { m.c_cc[VINTR] = 0x18; }, [](termios& m) { m.c_cc[VINTR] = 0x18; }},
        {"-ixon: the program's modes have it off already", [](termios& m) { m.c_iflag &= ~tcflag_t{IXON}; },
         [](termios&) {}},
        {"isig, where the user had it off", [](termios& m) { m.c_lflag |= ISIG; },
         [](termios& m) { m.c_lflag |= ISIG; }},
        {"-echoctl and -hupcl, two bits at once",
         [](termios& m) {
             m.c_lflag &= ~tcflag_t{ECHOCTL};
             m.c_cflag &= ~tcflag_t{HUPCL};
         },
         [](termios& m) {
             m.c_lflag &= ~tcflag_t{ECHOCTL};
             m.c_cflag &= ~tcflag_t{HUPCL};
         }},
        {"cs8", [](termios& m) { m.c_cflag = (m.c_cflag & ~tcflag_t{CSIZE}) | CS8; },
         [](termios& m) { m.c_cflag = (m.c_cflag & ~tcflag_t{CSIZE}) | CS8; }},
        {"speed 4800",
         [](termios& m) {
             cfsetispeed(&m, B4800);
             cfsetospeed(&m, B4800);
         },
         [](termios& m) {
             cfsetispeed(&m, B4800);
             cfsetospeed(&m, B4800);
         }},
        {"min 2: the program's own control character changed", [](termios& m) { m.c_cc[VMIN] = 2; },
         [](termios& m) { m.c_cc[VMIN] = 2; }},
    };
    termios user = userModes();
    user.c_lflag &= ~tcflag_t{ISIG};
    const termios program = programModes(user);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        termios found = program;
        row.make(found);
        termios expected = user;
        row.expect(expected);
        EXPECT_EQ(termiosDifference(expected, mergedUserModes(user, program, found)), "");
    }
}

}  // namespace
