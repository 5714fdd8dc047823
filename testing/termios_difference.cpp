/*
 * Compares two termios records field by field and words the first difference it meets. The four
 * flag words go through one helper and a table of names each; then come the line discipline, the
 * control characters and the two speeds. An earlier difference hides the later ones, so a change
 * of speed that shows in the CBAUD bits is reported under c_cflag and never reaches the speed
 * comparison.
 */
#include "testing/termios_difference.h"

#include <cstdio>
#include <span>
#include <string_view>

namespace {

// A flag, or a field of several bits (CSIZE, TABDLY) named by its mask.
struct Flag {
    const char* name;
    tcflag_t mask;
};

constexpr Flag INPUT_FLAGS[] = {
    {"IGNBRK", IGNBRK}, {"BRKINT", BRKINT}, {"IGNPAR", IGNPAR}, {"PARMRK", PARMRK},   {"INPCK", INPCK},
    {"ISTRIP", ISTRIP}, {"INLCR", INLCR},   {"IGNCR", IGNCR},   {"ICRNL", ICRNL},     {"IUCLC", IUCLC},
    {"IXON", IXON},     {"IXANY", IXANY},   {"IXOFF", IXOFF},   {"IMAXBEL", IMAXBEL}, {"IUTF8", IUTF8},
};
constexpr Flag OUTPUT_FLAGS[] = {
    {"OPOST", OPOST},   {"OLCUC", OLCUC}, {"ONLCR", ONLCR}, {"OCRNL", OCRNL}, {"ONOCR", ONOCR},
    {"ONLRET", ONLRET}, {"OFILL", OFILL}, {"OFDEL", OFDEL}, {"NLDLY", NLDLY}, {"CRDLY", CRDLY},
    {"TABDLY", TABDLY}, {"BSDLY", BSDLY}, {"VTDLY", VTDLY}, {"FFDLY", FFDLY},
};
constexpr Flag CONTROL_FLAGS[] = {
    {"CBAUD", CBAUD},     {"CSIZE", CSIZE},   {"CSTOPB", CSTOPB},   {"CREAD", CREAD},
    {"PARENB", PARENB},   {"PARODD", PARODD}, {"HUPCL", HUPCL},     {"CLOCAL", CLOCAL},
    {"CBAUDEX", CBAUDEX}, {"CMSPAR", CMSPAR}, {"CRTSCTS", CRTSCTS},
};
constexpr Flag LOCAL_FLAGS[] = {
    {"ISIG", ISIG},     {"ICANON", ICANON},   {"XCASE", XCASE},     {"ECHO", ECHO},
    {"ECHOE", ECHOE},   {"ECHOK", ECHOK},     {"ECHONL", ECHONL},   {"NOFLSH", NOFLSH},
    {"TOSTOP", TOSTOP}, {"ECHOCTL", ECHOCTL}, {"ECHOPRT", ECHOPRT}, {"ECHOKE", ECHOKE},
    {"FLUSHO", FLUSHO}, {"PENDIN", PENDIN},   {"IEXTEN", IEXTEN},   {"EXTPROC", EXTPROC},
};

// Named by position: the name at index i must be the one whose constant equals i, as VMIN, seventh
// here, is 6 in Linux's usual numbering.
constexpr const char* CONTROL_CHARACTERS[] = {
    "VINTR", "VQUIT", "VERASE", "VKILL",    "VEOF",     "VTIME",   "VMIN",   "VSWTC", "VSTART",
    "VSTOP", "VSUSP", "VEOL",   "VREPRINT", "VDISCARD", "VWERASE", "VLNEXT", "VEOL2",
};

std::string octal(unsigned long value)
{
    // Room for the leading 0, the 22 octal digits of a 64-bit value and the terminating null.
    char text[32];
    std::snprintf(text, sizeof text, "0%lo", value);
    return text;
}

std::string flagDifference(const char* field, tcflag_t before, tcflag_t after, std::span<const Flag> flags)
{
    // Gathers the bits the table covers, so that the bits without a name can be compared after the
    // loop.
    tcflag_t named = 0;
    for (const Flag& flag : flags) {
        named |= flag.mask;
        const tcflag_t was = before & flag.mask;
        const tcflag_t is = after & flag.mask;
        if (was == is) continue;
        // A power of two shares no bit with the number below it. ISIG, 01, gives 01 & 00 = 0 and
        // reads as on or off; CSIZE, 060, gives 060 & 057 = 040, so its value is shown in octal.
        const bool oneBit = (flag.mask & (flag.mask - 1)) == 0;
        if (oneBit)
            return std::string(field) + ": " + flag.name + (is ? " on" : " off") + ", was " +
                   (was ? "on" : "off");
        return std::string(field) + ": " + flag.name + " " + octal(is) + ", was " + octal(was);
    }
    // Reached only when every named bit agrees, so the difference lies in unnamed bits and the
    // whole field is shown.
    if ((before & ~named) != (after & ~named))
        return std::string(field) + " " + octal(after) + ", was " + octal(before);
    return {};
}

}  // namespace

std::string termiosDifference(const termios& before, const termios& after)
{
    const std::string flags[] = {
        flagDifference("c_iflag", before.c_iflag, after.c_iflag, INPUT_FLAGS),
        flagDifference("c_oflag", before.c_oflag, after.c_oflag, OUTPUT_FLAGS),
        flagDifference("c_cflag", before.c_cflag, after.c_cflag, CONTROL_FLAGS),
        flagDifference("c_lflag", before.c_lflag, after.c_lflag, LOCAL_FLAGS),
    };
    // All four words have been compared by now; the order of the array decides which difference is
    // told.
    for (const std::string& difference : flags)
        if (!difference.empty()) return difference;
    if (before.c_line != after.c_line)
        return "c_line " + std::to_string(after.c_line) + ", was " + std::to_string(before.c_line);
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (before.c_cc[i] == after.c_cc[i]) continue;
        // NCCS may exceed the number of names; a slot beyond them goes by its index, as in
        // c_cc[17].
        const std::string name =
            i < std::size(CONTROL_CHARACTERS) ? CONTROL_CHARACTERS[i] : std::to_string(i);
        return "c_cc[" + name + "] " + std::to_string(after.c_cc[i]) + ", was " +
               std::to_string(before.c_cc[i]);
    }
    if (cfgetispeed(&before) != cfgetispeed(&after))
        return "input speed " + octal(cfgetispeed(&after)) + ", was " + octal(cfgetispeed(&before));
    if (cfgetospeed(&before) != cfgetospeed(&after))
        return "output speed " + octal(cfgetospeed(&after)) + ", was " + octal(cfgetospeed(&before));
    return {};
}
