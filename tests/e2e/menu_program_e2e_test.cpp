// A menu program that is there but cannot be started: the message names
// the file and why, and the status is 126.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

using weirs_screen::footerReady;
using weirs_screen::tableReady;

// Every row at its full width, one after the other: a message that wraps
// past the last column reads on unbroken.
std::string allRows(const PtyTerminal& t)
{
    std::string text;
    for (int r = 1; r <= 25; ++r) text += t.row(r);
    return text;
}

// Takes the program through an empty table to the footer and presses Space
// there; returns once it has ended, with its exit status.
int leaveForTheMenuProgram(PtyTerminal& t)
{
    EXPECT_TRUE(tableReady(t));
    t.type("\r\r");
    EXPECT_TRUE(footerReady(t));
    t.type(" ");
    const auto status = t.waitForExit();
    EXPECT_TRUE(status && WIFEXITED(*status)) << t.screen();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

TEST(MenuProgram, OneThatIsThereButCannotRunIsNamedWithTheReason)
{
    struct Case {
        const char* name;
        const char* text;
        std::string reason;  // after the file's name
    };
    const Case cases[] = {
        {"its interpreter is missing", "#!/no/such\nexit 0\n",
         ": its interpreter /no/such cannot be run (No such file or directory)"},
        {"a CR ends its #! line", "#!/bin/sh\r\nexit 0\r\n",
         ": its interpreter /bin/sh? cannot be run (No such file or directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory suite;
        const std::string menu = suite.path() + "/TOSKAV";
        std::ofstream(menu) << c.text;
        chmod(menu.c_str(), 0755);
        PtyTerminal t(weirs_screen::withSuiteOnPath(suite.path()));
        EXPECT_EQ(leaveForTheMenuProgram(t), 126);
        EXPECT_NE(allRows(t).find("weirs: cannot start the menu program TOSKAV: " + menu + c.reason),
                  std::string::npos)
            << t.screen();
    }
}

}  // namespace
