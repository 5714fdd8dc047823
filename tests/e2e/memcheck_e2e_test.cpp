// The program under valgrind's memcheck through whole tables: no invalid
// read or write, no use of an undefined value, no definite leak.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/pty_terminal.h"
#include "testing/run_command.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

TEST(Memcheck, TwoTablesShowNoError)
{
    const std::string valgrind = findOnPath("valgrind");
    if (valgrind.empty()) GTEST_SKIP() << "no valgrind on this machine";
    TempDirectory dir;
    const std::string log = dir.path() + "/memcheck.log";
    PtyTerminal::Options options = withSuiteOnPath(dir.path());  // no menu program there
    options.program = valgrind;
    options.arguments = {"--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
                         "--log-file=" + log, WEIRS_PROGRAM};
    PtyTerminal t(options);
    // A wait ends at once when valgrind gives up (as on debug information it
    // cannot read); its log says why. Under valgrind the two tables take a
    // second or two, its start included: they are given this, all told.
    WaitBudget memcheck(10s);
    const auto seen = [&] { return t.screen() + "\n" + dir.readFile("memcheck.log"); };
    ASSERT_TRUE(t.waitForCursor(10, 2, memcheck.next())) << seen();
    t.type(
        "\r10\r3.33\r1\r"
        "100\r\r3\r2\r"
        "1e5\r1\r3\r"
        "10\r\r\r1\r"
        "\r\r");
    ASSERT_TRUE(t.waitForRow(24, FOOTER_RULE, memcheck.next())) << seen();
    EXPECT_EQ(t.row(12), fullRow(" 100000        1.0     3.000   1035.74")) << t.screen();
    t.type("x\r");
    ASSERT_TRUE(t.waitForRow(10, fullRow(""), memcheck.next())) << seen();
    ASSERT_TRUE(t.waitForCursor(10, 2, memcheck.next())) << seen();
    t.type("1234\x7f\r\r\r1\r\r\r ");
    const auto status = t.waitForExit(memcheck.next());
    ASSERT_TRUE(status) << seen();
    const std::string report = dir.readFile("memcheck.log");
    ASSERT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 127) << "99 is memcheck's own: it found errors\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}

}  // namespace
