// Installing puts the program and its manual where a user looks for them,
// and the installed program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/pty_terminal.h"
#include "testing/run_command.h"
#include "weirs_screen.h"

namespace {

// True only for a regular file, or a link that leads to one, since stat follows links; a missing
// path or a directory gives false.
bool isFile(const std::string& path)
{
    // The keyword struct is needed: the function stat hides the type of the same name.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(Install, ProgramAndManualLandUnderThePrefix)
{
    TempDirectory prefix;
    // Installs from the build tree as it stands: this step compiles nothing, so the build must
    // have finished before.
    const CommandResult install =
        runCommand({CMAKE_COMMAND, "--install", BUILD_DIRECTORY, "--prefix", prefix.path()});
    ASSERT_EQ(install.status, 0) << install.errors;
    const std::string program = prefix.path() + "/bin/weirs";
    const std::string manual = prefix.path() + "/share/man/man1/weirs.1";
    // Fatal, unlike the check of the execute bit, because the steps below run these files.
    ASSERT_TRUE(isFile(program));
    ASSERT_TRUE(isFile(manual));
    EXPECT_EQ(access(program.c_str(), X_OK), 0);

    PtyTerminal::Options options;
    options.program = program;
    PtyTerminal t(options);
    EXPECT_TRUE(weirs_screen::tableReady(t));

    // All three tools are looked for before one is run. The skip returns from the test here, but a
    // failure recorded above still counts.
    for (const char* tool : {"groff", "man", "mandoc"})
        if (findOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on this machine";
    // groff can warn and still exit with 0, so its error stream is checked as well.
    const CommandResult groff = runCommand({"groff", "-ww", "-man", "-Tutf8", manual});
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.errors, "") << "groff warnings";
    const CommandResult man =
        runCommand({"man", "-l", manual}, {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", "0"}});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.errors, "") << "man warnings";
    const CommandResult lint = runCommand({"mandoc", "-Tlint", "-W", "all", manual});
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.output + lint.errors, "") << "mandoc's lint";
}

// The suite is installed together: the menu program beside weirs is found
// though PATH does not name that folder.
TEST(Install, TheMenuProgramBesideTheProgramIsFound)
{
    TempDirectory prefix;
    ASSERT_EQ(runCommand({CMAKE_COMMAND, "--install", BUILD_DIRECTORY, "--prefix", prefix.path()}).status, 0);
    TempDirectory elsewhere;
    elsewhere.writeScript("TOSKAV", "echo wrong menu program\nsleep 5\n");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before weirs can start it.
    std::ofstream(prefix.path() + "/bin/TOSKAV") << "#!/bin/sh\necho menu beside weirs\nsleep 5\n";
    // A file made by ofstream has no execute bit.
    chmod((prefix.path() + "/bin/TOSKAV").c_str(), 0755);

    PtyTerminal::Options options;
    options.program = prefix.path() + "/bin/weirs";
    options.environment = {{"PATH", elsewhere.path() + ":/usr/bin:/bin"}};
    PtyTerminal t(options);
    ASSERT_TRUE(weirs_screen::tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(weirs_screen::footerReady(t));
    t.type(" ");
    EXPECT_TRUE(t.waitForText("menu beside weirs")) << t.screen();
    // Looked for only after the wait above: earlier, its absence would prove nothing.
    EXPECT_EQ(t.screen().find("wrong menu program"), std::string::npos);
}

}  // namespace
