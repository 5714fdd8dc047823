// The footer of a finished table, its keys, and the hand-over to the menu
// program, on a real terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>

#include "testing/pty_terminal.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// A finished one-row table with the footer waiting.
struct FooterFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(tableReady(t));
        t.type("\r10\r3.33\r1\r\r\r");
        ASSERT_TRUE(footerReady(t));
    }
    PtyTerminal t;
};

TEST_F(FooterFixture, FooterUnderTheTable)
{
    EXPECT_EQ(t.row(10), fullRow(FIRST_RESULT));
    EXPECT_EQ(t.row(23), fullRow(FOOTER));
    EXPECT_EQ(t.row(24), fullRow(FOOTER_RULE));
    EXPECT_EQ(t.row(25), fullRow(""));
    EXPECT_FALSE(t.cursorVisible());
}

TEST_F(FooterFixture, OtherKeysBeepOnceEachAndChangeNothing)
{
    const std::string before = t.screen();
    const std::function<void()> keys[] = {
        [&] { t.type("a"); },
        [&] { t.type("7"); },
        [&] { t.key(VTERM_KEY_FUNCTION(1)); },
        [&] { t.key(VTERM_KEY_UP); },
        [&] { t.key(VTERM_KEY_FUNCTION(12)); },
        [&] { t.type("a"); },
    };
    int expected = 0;
    WaitBudget answers(5s, ANSWER);
    for (const auto& press : keys) {
        press();
        ++expected;
        EXPECT_TRUE(t.waitForBells(expected, answers.next())) << expected << t.screen();
    }
    EXPECT_EQ(t.screen(),
              before.substr(0, before.rfind("bells")) + "bells " + std::to_string(expected) + "\n");
    // Return redraws only after every earlier key was dealt with: no beep
    // may come late.
    t.type("\r");
    ASSERT_TRUE(tableReady(t));
    EXPECT_EQ(t.bells(), expected);
}

TEST_F(FooterFixture, ReturnStartsANewEmptyTable)
{
    t.type("\r");
    ASSERT_TRUE(t.waitForRow(10, fullRow("")) && tableReady(t));
    for (int row = 10; row <= 25; ++row) EXPECT_EQ(t.row(row), fullRow("")) << row << t.screen();
    EXPECT_TRUE(t.cursorVisible());
    t.type("\r10\r3.33\r1\r");
    EXPECT_TRUE(t.waitForRow(10, FIRST_RESULT)) << t.screen();
}

// The menu program replaces weirs: the same process, on a restored terminal.
TEST(MenuProgram, SpaceStartsTheMenuProgramInPlace)
{
    TempDirectory suite;
    suite.writeScript("TOSKAV", "echo \"menu running as $$\"\nread answer\necho \"menu got $answer\"\n");
    PtyTerminal t(withSuiteOnPath(suite.path()));
    ASSERT_TRUE(tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(footerReady(t));
    t.type(" ");
    ASSERT_TRUE(t.waitForText("menu running as " + std::to_string(t.pid()))) << t.screen();
    const termios modes = t.modes();
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_TRUE(modes.c_iflag & ICRNL);
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_FALSE(t.altScreen());
    t.type("yes\r");
    ASSERT_TRUE(t.waitForText("menu got yes")) << t.screen();
    const auto status = t.waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(MenuProgram, ItsAbsenceIsReported)
{
    struct Case {
        const char* name;
        bool present;
        int status;
    };
    const Case cases[] = {{"missing", false, 127}, {"not executable", true, 126}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory suite;
        if (c.present) chmod(suite.writeScript("TOSKAV", "exit 0\n").c_str(), 0644);
        PtyTerminal t(withSuiteOnPath(suite.path()));
        ASSERT_TRUE(tableReady(t));
        t.type("\r\r");
        ASSERT_TRUE(footerReady(t));
        t.type(" ");
        const auto status = t.waitForExit();
        ASSERT_TRUE(status) << t.screen();
        EXPECT_TRUE(WIFEXITED(*status)) << *status;
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
        EXPECT_TRUE(t.waitForText("weirs: cannot start the menu program TOSKAV: ")) << t.screen();
        EXPECT_TRUE(t.modes().c_lflag & ICANON);
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_FALSE(t.altScreen());
    }
}

// A paste at the footer whose text holds a space leaves at the space; the
// rest of it was typed for weirs, and neither the menu program nor the
// shell after weirs ever reads it.
TEST(MenuProgram, NothingTypedAheadOutlivesTheProgram)
{
    const std::string reader = "echo next reads; read line; echo \"next got [$line]\"\n";
    struct Case {
        const char* name;
        bool menuPresent;
    };
    const Case cases[] = {{"the menu program", true}, {"the shell, with no menu program", false}};
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory suite;
        if (c.menuPresent) suite.writeScript("TOSKAV", reader);
        PtyTerminal t(underShC("\"$WEIRS\"; " + (c.menuPresent ? std::string("exit 9") : reader),
                               withSuiteOnPath(suite.path())));
        ASSERT_TRUE(tableReady(t));
        t.type("\r\r");
        ASSERT_TRUE(footerReady(t));
        t.sendBytes("12 touch x\r");
        ASSERT_TRUE(t.waitForText("next reads", answers.next())) << t.screen();
        t.type("end\r");
        EXPECT_TRUE(t.waitForText("next got [end]", answers.next())) << t.screen();
    }
}

// Waiting for a key costs no processor time: checked over two seconds.
TEST(Waiting, UsesNoProcessorTime)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    const auto measure = [&] {
        const auto before = t.cpuTime();
        t.waitUntil([] { return false; }, std::chrono::seconds(2));
        return t.cpuTime() - before;
    };
    t.type("12");
    ASSERT_TRUE(t.waitForCursor(10, 4));
    EXPECT_LE(measure().count(), 20) << "in an entry";
    t.type("\x7f\x7f\r\r");
    ASSERT_TRUE(footerReady(t));
    EXPECT_LE(measure().count(), 20) << "at the footer";
}

// The menu program inherits what the program was given: the same report
// from a stand-in started through weirs as from one started directly.
TEST(MenuProgram, InheritsACleanProcess)
{
    TempDirectory dir;
    std::filesystem::create_symlink(PROCESS_REPORT_PROGRAM, dir.path() + "/TOSKAV");
    const auto options = [&](const std::string& report) {
        PtyTerminal::Options o = withSuiteOnPath(dir.path());
        o.environment.emplace_back("REPORT_FILE", dir.path() + "/" + report);
        o.environment.emplace_back("LINES", "10");  // not the terminal's size: curses must not change them
        o.environment.emplace_back("COLUMNS", "40");
        o.blockedSignals = {SIGUSR1, SIGINT};
        o.ignoredSignals = {SIGHUP, SIGPIPE};
        return o;
    };

    PtyTerminal::Options direct = options("direct");
    direct.program = dir.path() + "/TOSKAV";
    PtyTerminal directly(direct);
    ASSERT_TRUE(directly.waitForExit());

    PtyTerminal t(options("through-weirs"));
    ASSERT_TRUE(tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(footerReady(t));
    t.type(" ");
    const auto status = t.waitForExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << t.screen();
    const std::string expected = dir.readFile("direct");
    ASSERT_NE(expected.find("SigBlk:"), std::string::npos) << expected;
    EXPECT_EQ(dir.readFile("through-weirs"), expected);
    EXPECT_TRUE(terminalGivenBack(t));
}

}  // namespace
