// A menu program that is there but cannot be started: the message names
// the file and why, the status is 126, and nothing in the message can
// drive the terminal. One in a directory that may not be searched is not
// there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/pty_terminal.h"
#include "testing/run_command.h"
#include "weirs_screen.h"

namespace {

using weirs_screen::ANSWER;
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
// there; returns once it has ended, with its exit status, or with nothing,
// the failure told, when it does not get that far.
std::optional<int> leaveForTheMenuProgram(PtyTerminal& t)
{
    const auto failed = [](const ::testing::AssertionResult& result) {
        EXPECT_TRUE(result);
        return !result;
    };
    if (failed(tableReady(t))) return std::nullopt;
    t.type("\r\r");
    if (failed(footerReady(t))) return std::nullopt;
    t.type(" ");
    const auto status = t.waitForExit(ANSWER);
    EXPECT_TRUE(status && WIFEXITED(*status)) << t.screen();
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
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
        const auto status = leaveForTheMenuProgram(t);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 126);
        EXPECT_NE(allRows(t).find("weirs: cannot start the menu program TOSKAV: " + menu + c.reason),
                  std::string::npos)
            << t.screen();
    }
}

// A folder named with an escape sequence, as a file name may be: written
// raw, it would turn the rest of the message to reverse video.
TEST(MenuProgram, ControlBytesInItsPathAreNotWrittenRaw)
{
    TempDirectory suite;
    const std::string folder = suite.path() + "/\x1b[7mX";
    std::filesystem::create_directory(folder);
    const std::string menu = folder + "/TOSKAV";
    std::ofstream(menu) << "#!/bin/sh\nexit 0\n";
    chmod(menu.c_str(), 0644);
    PtyTerminal t(weirs_screen::withSuiteOnPath(folder));
    const auto status = leaveForTheMenuProgram(t);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 126);
    const std::string rows = allRows(t);
    const std::string opening = "weirs: cannot start the menu program TOSKAV: ";
    const auto start = rows.find(opening);
    ASSERT_NE(start, std::string::npos) << t.screen();
    EXPECT_EQ(rows.find(suite.path() + "/?[7mX/TOSKAV: Permission denied"), start + opening.size())
        << t.screen();
    // The message's rows, and the one the cursor went on to.
    for (int r = static_cast<int>(start / 80) + 1; r <= 25; ++r)
        EXPECT_TRUE(t.plainRow(r)) << "row " << r << t.screen();
}

// A directory on PATH that the user may not search is passed over, as a
// shell passes it over: with no menu program beyond it, there is none, and
// the message says so. Root searches any directory, so under root weirs
// runs as an unprivileged user, from a copy that user can reach wherever
// the build is.
TEST(MenuProgram, ADirectoryOnPathThatMayNotBeSearchedIsPassedOver)
{
    const bool root = geteuid() == 0;
    const std::string setpriv = findOnPath("setpriv");
    if (root && setpriv.empty()) GTEST_SKIP() << "no setpriv on this machine";
    TempDirectory suite;
    ASSERT_EQ(chmod(suite.path().c_str(), 0755), 0);
    const std::string shut = suite.path() + "/shut";
    std::filesystem::create_directory(shut);
    std::ofstream(shut + "/TOSKAV") << "#!/bin/sh\necho menu running\nsleep 5\n";
    ASSERT_EQ(chmod((shut + "/TOSKAV").c_str(), 0755), 0);
    ASSERT_EQ(chmod(shut.c_str(), 0), 0);
    const std::string weirs = suite.path() + "/bin/weirs";
    std::filesystem::create_directory(suite.path() + "/bin");
    std::filesystem::copy_file(WEIRS_PROGRAM, weirs);
    PtyTerminal::Options options = weirs_screen::withSuiteOnPath(shut);
    options.program = root ? setpriv : weirs;
    if (root) options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", weirs};
    PtyTerminal t(options);
    const auto status = leaveForTheMenuProgram(t);
    chmod(shut.c_str(), 0755);  // for a user who is not root to remove it
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 127);
    EXPECT_NE(allRows(t).find("weirs: cannot start the menu program TOSKAV: No such file or directory"),
              std::string::npos)
        << t.screen();
}

}  // namespace
