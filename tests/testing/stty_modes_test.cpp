#include "testing/stty_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/termios_difference.h"

namespace {

// What `stty -g` writes for a fresh pseudo-terminal, and the same modes
// field by field.
const std::string FRESH =
    "500:5:bf:8a3b:3:1c:7f:15:4:0:1:0:11:13:1a:0:12:f:17:16:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0";

termios freshModes()
{
    termios t{};
    t.c_iflag = ICRNL | IXON;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = B38400 | CS8 | CREAD;
    t.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    const cc_t characters[] = {3, 0x1c, 0x7f, 0x15, 4, 0, 1, 0, 0x11, 0x13, 0x1a, 0, 0x12, 0xf, 0x17, 0x16};
    for (std::size_t i = 0; i < std::size(characters); ++i) t.c_cc[i] = characters[i];
    return t;
}

TEST(SttyModes, ReadsTheFirstLineOfModesInWhatAShellShowed)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"alone", FRESH},
        {"after the command's echo, with line ends", "stty -g\r\n" + FRESH + "\r\nprompt> "},
        // zsh's line editor wraps the echo in its own sequences.
        {"after a line editor's sequences", "s\bstty -g\x1b[?2004l\r\r\n" + FRESH + "\r\n\x1b[0mprompt> "},
        {"before a second line of modes", FRESH + "\n0:0:0:0:" + FRESH.substr(FRESH.find("8a3b:") + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        termios base{};
        base.c_line = 2;
        const auto modes = modesFromStty(c.text, base);
        ASSERT_TRUE(modes);
        termios expected = freshModes();
        expected.c_line = 2;  // the line leaves it out
        EXPECT_EQ(termiosDifference(expected, *modes), "");
    }
}

TEST(SttyModes, FindsNothingWhereThereIsNoLineOfModes)
{
    const std::string texts[] = {
        "",
        "prompt> stty -g\r\nstty: 'standard input': Inappropriate ioctl for device\r\n",
        "500:5:bf:8a3b",               // the flags without the control characters
        "500:5:bf:8a3b:3:1c:7f:15:4",  // cut short
        "500:5:bf:8a3b:3:1c:7f:15:4:0:1:0:11:13:1a:0:12:f:17:16:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(modesFromStty(text, termios{}));
    }
}

}  // namespace
