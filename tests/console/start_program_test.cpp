#include "console/start_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(ProgramCandidates, OwnDirectoryFirstThenPath)
{
    struct Case {
        const char* name;
        const char* own;
        const char* path;
        std::vector<std::string> candidates;
    };
    // An empty own directory adds no candidate, just as an empty PATH entry adds none: "" with
    // ":/bin::" leaves only /bin/M. Order matters, since it is the order of the search.
    const Case cases[] = {
        {"own then path", "/opt/suite", "/usr/bin:/bin", {"/opt/suite/M", "/usr/bin/M", "/bin/M"}},
        {"empty entries never mean the current directory", "", ":/bin::", {"/bin/M"}},
        {"a named current directory is searched", "/opt", ".:/bin", {"/opt/M", "./M", "/bin/M"}},
        {"no path at all", "/opt", "", {"/opt/M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(programCandidates("M", c.own, c.path), c.candidates);
    }
}

TEST(ReplaceProcess, SaysWhyWhenNothingCanRun)
{
    char pattern[] = "/tmp/weirs-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string notExecutable = dir + "/M";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    chmod(notExecutable.c_str(), 0644);

    const StartFailure missing = replaceProcess("M", {dir + "/none/M"});
    EXPECT_EQ(missing.exitStatus, 127);

    const StartFailure denied = replaceProcess("M", {dir + "/none/M", notExecutable});
    EXPECT_EQ(denied.exitStatus, 126);
    EXPECT_NE(denied.reason.find(notExecutable), std::string::npos) << denied.reason;

    std::remove(notExecutable.c_str());
    rmdir(dir.c_str());
}

}  // namespace
