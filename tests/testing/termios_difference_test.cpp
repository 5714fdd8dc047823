/*
 * Checks the text termiosDifference gives for two termios values. Each case starts from the same
 * ordinary modes, applies one change to a copy and compares the whole message, so wording, octal
 * form and the order in which fields are looked at are all fixed here.
 */
#include "testing/termios_difference.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

termios ordinaryModes()
{
    // Zeroed first, so that fields not set below, such as c_line and c_cc[20], have the known old
    // value 0 in the messages.
    termios t{};
    t.c_iflag = ICRNL | IXON | IUTF8;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VINTR] = 3;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

TEST(TermiosDifference, NamesTheFirstFieldThatDiffers)
{
    struct Case {
        const char* name;
        std::function<void(termios&)> change;
        const char* difference;
    };
    // Only the first difference is told: "raw" clears ICANON and ECHO, and ICANON alone is named.
    // A bit without a name shows the whole field, here 0105073 with 1 << 30 added. The output
    // speed appears under c_cflag because Linux keeps it in the CBAUD bits.
    const Case cases[] = {
        {"none", [](termios&) {}, ""},
        {"flow control left on", [](termios& t) { t.c_iflag &= ~IXON; }, "c_iflag: IXON off, was on"},
        {"raw", [](termios& t) { t.c_lflag &= ~(ICANON | ECHO); }, "c_lflag: ICANON off, was on"},
        {"nl", [](termios& t) { t.c_oflag &= ~ONLCR; }, "c_oflag: ONLCR off, was on"},
        {"tabs expanded", [](termios& t) { t.c_oflag |= TAB3; }, "c_oflag: TABDLY 014000, was 00"},
        {"seven bits", [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; },
         "c_cflag: CSIZE 040, was 060"},
        {"a flag with no name here", [](termios& t) { t.c_lflag |= 1u << 30; },
         "c_lflag 010000105073, was 0105073"},
        {"the line discipline", [](termios& t) { t.c_line = 2; }, "c_line 2, was 0"},
        {"a read of nothing", [](termios& t) { t.c_cc[VMIN] = 0; }, "c_cc[VMIN] 0, was 1"},
        {"no interrupt key", [](termios& t) { t.c_cc[VINTR] = 0; }, "c_cc[VINTR] 0, was 3"},
        {"a control character past the named", [](termios& t) { t.c_cc[20] = 9; }, "c_cc[20] 9, was 0"},
        {"the speed", [](termios& t) { cfsetospeed(&t, B9600); }, "c_cflag: CBAUD 015, was 017"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios before = ordinaryModes();
        termios after = before;
        c.change(after);
        EXPECT_EQ(termiosDifference(before, after), c.difference);
    }
}

}  // namespace
