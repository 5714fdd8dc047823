// Installing puts the program and its manual where a user looks for them,
// and the installed program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

struct Outcome {
    int status;
    std::string errors;
};

// Runs a command (no shell), standard output discarded, standard error kept.
Outcome run(std::vector<std::string> argv,
            const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {-1, "pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string errors;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
}

bool isFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(Install, ProgramAndManualLandUnderThePrefix)
{
    TempDirectory prefix;
    const Outcome install = run({CMAKE_COMMAND, "--install", BUILD_DIRECTORY, "--prefix", prefix.path()});
    ASSERT_EQ(install.status, 0) << install.errors;
    const std::string program = prefix.path() + "/bin/weirs";
    const std::string manual = prefix.path() + "/share/man/man1/weirs.1";
    ASSERT_TRUE(isFile(program));
    ASSERT_TRUE(isFile(manual));
    EXPECT_EQ(access(program.c_str(), X_OK), 0);

    PtyTerminal::Options options;
    options.program = program;
    PtyTerminal t(options);
    EXPECT_TRUE(weirs_screen::tableReady(t));

    const Outcome groff = run({"groff", "-ww", "-man", "-Tutf8", manual});
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.errors, "") << "groff warnings";
    const Outcome man = run({"man", "-l", manual}, {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", "0"}});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.errors, "") << "man warnings";
}

}  // namespace
