#include "console/process/start_program.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/printable.h"

namespace {

TEST(ProgramCandidates, OwnDirectoryFirstThenPath)
{
    struct Case {
        const char* name;
        const char* own;
        const char* path;
        std::vector<std::string> candidates;
    };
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

// What came of starting `candidates` in a child process: its exit status
// (42 from a stand-in that started) and the reason it gave if none did.
struct Outcome {
    int status;
    std::string reason;
};

// The child is `user`, when named, in that user's group and no other.
Outcome startIn(const std::vector<std::string>& candidates, const std::string& shell,
                std::optional<uid_t> user = std::nullopt)
{
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) {
            const std::string reason = "cannot become user " + std::to_string(*user);
            const ssize_t written = write(fds[1], reason.data(), reason.size());
            _exit(written < 0 ? 1 : 2);
        }
        const StartFailure failure = replaceProcess("M", candidates, shell);
        const std::string& reason = failure.reason;
        const ssize_t written = write(fds[1], reason.data(), reason.size());
        _exit(written < 0 ? 1 : failure.exitStatus);
    }
    close(fds[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, reason};
}

TEST(ReplaceProcess, StartsAsAShellWouldOrSaysWhyNot)
{
    char pattern[] = "/tmp/weirs-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const auto file = [&](const std::string& name, const char* text, mode_t mode) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        chmod(path.c_str(), mode);
        return path;
    };
    const std::string runnable = file("runnable", "#!/bin/sh\nexit 42\n", 0755);
    const std::string noHashBang = file("no-hash-bang", "exit 42\n", 0755);
    const std::string notExecutable = file("not-executable", "#!/bin/sh\nexit 42\n", 0644);
    const std::string directory = dir + "/directory";
    mkdir(directory.c_str(), 0755);
    const std::string linkToDirectory = dir + "/link-to-directory";
    ASSERT_EQ(symlink(directory.c_str(), linkToDirectory.c_str()), 0);
    const std::string loop = dir + "/loop";
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string missing = dir + "/missing";
    const std::string dangling = dir + "/dangling";
    ASSERT_EQ(symlink(missing.c_str(), dangling.c_str()), 0);
    const std::string noInterpreter = file("no-interpreter", "#!/no/such -x\nexit 42\n", 0755);
    const std::string crLine = file("cr-line", "#!/bin/sh\r\nexit 42\r\n", 0755);
    const std::string plainFile = file("plain-file", "", 0644);
    const std::string interpreterUnderAFile =
        file("interpreter-under-a-file", ("#!" + plainFile + "/sh\nexit 42\n").c_str(), 0755);
    const std::string noShell = dir + "/no-shell";

    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        int status;
        std::string reason;  // what the reason must contain
        std::string shell = "/bin/sh";
    };
    const Case cases[] = {
        {"missing", {missing}, 127, "No such file or directory"},
        {"in no directory of the list", {dir + "/missing/M", missing}, 127, "No such file or directory"},
        {"mode 644", {notExecutable}, 126, notExecutable + ": Permission denied"},
        {"a directory", {directory}, 126, directory + ": Is a directory"},
        {"a symlink to a directory", {linkToDirectory}, 126, linkToDirectory + ": Is a directory"},
        {"a symlink loop", {loop}, 126, loop + ": Too many levels of symbolic links"},
        {"a script without #! runs under the shell", {noHashBang}, 42, ""},
        {"the first reason is kept", {missing, notExecutable, directory}, 126, notExecutable + ":"},
        {"an unrunnable one does not stop the search", {notExecutable, runnable}, 42, ""},
        {"a dangling symlink is not there", {dangling}, 127, "No such file or directory"},
        {"a PATH entry that is a file is not a folder to look in",
         {plainFile + "/M"},
         127,
         "No such file or directory"},
        {"the search goes on past a file named as a folder",
         {plainFile + "/M", notExecutable},
         126,
         notExecutable + ": Permission denied"},
        {"a missing #! interpreter",
         {noInterpreter},
         126,
         noInterpreter + ": its interpreter /no/such cannot be run (No such file or directory)"},
        {"a CR after the interpreter's name is part of it",
         {crLine},
         126,
         crLine + ": its interpreter /bin/sh\r cannot be run (No such file or directory)"},
        {"an interpreter under a file",
         {interpreterUnderAFile},
         126,
         interpreterUnderAFile + ": its interpreter " + plainFile + "/sh cannot be run (Not a directory)"},
        {"no shell for a script without #!: the file's own reason",
         {noHashBang},
         126,
         noHashBang + ": Exec format error",
         noShell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = startIn(c.candidates, c.shell);
        EXPECT_EQ(outcome.status, c.status);
        if (c.status == 42) {
            EXPECT_EQ(outcome.reason, "");
        } else {
            EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
        }
    }
    std::filesystem::remove_all(dir);
}

// A directory the user may not search is passed over, as a shell passes it
// over, and the search goes on beyond it; a file that is there but may not
// be run is still named. Root may search any directory, so under root the
// attempt is made as an unprivileged user, one the fixture is reachable by.
TEST(ReplaceProcess, PassesOverADirectoryThatMayNotBeSearched)
{
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    char pattern[] = "/tmp/weirs-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // A directory owned by `owner` and then shut to `mode`, holding a
    // stand-in that starts for anyone who reaches it.
    const auto directory = [&](const std::string& name, uid_t owner, gid_t ownerGroup, mode_t mode) {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
        std::ofstream(path + "/M") << "#!/bin/sh\nexit 42\n";
        EXPECT_EQ(chmod((path + "/M").c_str(), 0755), 0);
        EXPECT_EQ(chown(path.c_str(), owner, ownerGroup), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    };
    const std::string open = directory("open", user, group, 0755);
    const std::string ownShut = directory("own-mode-0", user, group, 0);
    const std::string notRunnable = open + "/not-runnable";
    std::ofstream(notRunnable) << "#!/bin/sh\nexit 42\n";
    ASSERT_EQ(chmod(notRunnable.c_str(), 0644), 0);
    const std::string linkIntoShut = open + "/link-into-shut";
    ASSERT_EQ(symlink((ownShut + "/M").c_str(), linkIntoShut.c_str()), 0);

    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        int status;
        std::string reason;  // what the reason must contain
    };
    std::vector<Case> cases = {
        {"its own, mode 0", {ownShut + "/M"}, 127, "No such file or directory"},
        {"the search goes on beyond it", {ownShut + "/M", open + "/M"}, 42, ""},
        {"a symlink into it is not there either", {linkIntoShut}, 127, "No such file or directory"},
        {"a file there that may not be run is named",
         {ownShut + "/M", notRunnable},
         126,
         notRunnable + ": Permission denied"},
    };
    if (root) {
        const std::string rootsShut = directory("roots-mode-700", 0, 0, 0700);
        cases.push_back({"root's, mode 700", {rootsShut + "/M"}, 127, "No such file or directory"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = startIn(c.candidates, "/bin/sh", root ? std::optional(user) : std::nullopt);
        EXPECT_EQ(outcome.status, c.status) << outcome.reason;
        if (c.status == 42) {
            EXPECT_EQ(outcome.reason, "");
        } else {
            EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
        }
    }
    chmod(ownShut.c_str(), 0755);  // for a user who is not root to remove it
    std::filesystem::remove_all(dir);
}

// A reason names a file, and so can carry any byte a file name can: what
// reaches the terminal is printable ASCII only.
TEST(Printable, ShowsEveryByteOutsidePrintableAsciiAsAQuestionMark)
{
    struct Case {
        const char* name;
        std::string text;
        const char* shown;
    };
    const Case cases[] = {
        {"printable ASCII is kept, space to tilde", " az~/:", " az~/:"},
        {"an escape sequence", "\x1b[7mX", "?[7mX"},
        {"NUL and the other controls", std::string("a\0b\r\n\t\x1f", 7), "a?b????"},
        {"DEL", "\x7f", "?"},
        {"a C1 control and a UTF-8 character, byte by byte", "\x9b\xc3\xa9", "???"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(c.text), c.shown);
    }
}

}  // namespace
