// The user's terminal modes, as the user last set them: read whenever the
// program takes the terminal, at start and at each fg, and given back on
// every way out: leaving, Ctrl-Z, the menu program, a crash. The
// interrupt, quit and suspend characters are the ones those modes name,
// and none where they turn the signals off; the input flags that would
// change the bytes typed are never the program's.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "interactive_shell.h"
#include "testing/process_table.h"
#include "testing/pty_terminal.h"
#include "testing/stty_modes.h"
#include "testing/termios_difference.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;
using interactive_shell::Shell;
using interactive_shell::ShellHeld;

// A stty command typed at the prompt, and what it does to the modes.
struct Setting {
    const char* command;
    std::function<bool(const termios&)> made;
};
const Setting INTR_CTRL_A{"stty intr ^A", [](const termios& m) { return m.c_cc[VINTR] == 1; }};
const Setting ERASE_CTRL_H{"stty erase ^H", [](const termios& m) { return m.c_cc[VERASE] == 8; }};
const Setting NO_IXON{"stty -ixon", [](const termios& m) { return (m.c_iflag & IXON) == 0; }};

// weirs started from an interactive shell, as a person does.
class UserModes : public ::testing::TestWithParam<Shell> {
protected:
    void TearDown() override { endSession(); }

    void endSession() { interactive_shell::endSession(t); }

    // The shell, its folder of the suite first on PATH (where the menu
    // program is, when a test puts one there).
    ::testing::AssertionResult startShell()
    {
        endSession();
        suite = std::make_unique<TempDirectory>();
        PtyTerminal::Options options = withSuiteOnPath(suite->path());
        options.environment.emplace_back("REPORT_FILE", suite->path() + "/report");
        t = std::make_unique<PtyTerminal>(interactive_shell::shellOptions(GetParam(), options));
        prompts = 0;
        return nextPrompt();
    }

    ::testing::AssertionResult nextPrompt() { return interactive_shell::prompted(*t, ++prompts); }

    // Types a command line at the prompt and waits for the next.
    ::testing::AssertionResult run(const std::string& line)
    {
        t->type(line + "\r");
        return nextPrompt();
    }

    // The modes the shell runs its commands with now (stty -g).
    ::testing::AssertionResult modesAtThePrompt(termios& modes)
    {
        const std::size_t from = t->output().size();
        if (auto done = run("stty -g"); !done) return done;
        const auto shown = interactive_shell::modesShown(*t, from);
        if (!shown) return ::testing::AssertionFailure() << "stty -g showed no modes" << t->screen();
        modes = *shown;
        return ::testing::AssertionSuccess();
    }

    // Runs `setting` at the prompt and reads the modes it leaves.
    ::testing::AssertionResult setAtThePrompt(const Setting& setting, termios& modes)
    {
        if (auto done = run(setting.command); !done) return done;
        if (auto read = modesAtThePrompt(modes); !read) return read;
        if (!setting.made(modes))
            return ::testing::AssertionFailure() << "`" << setting.command << "` did not take" << t->screen();
        return ::testing::AssertionSuccess();
    }

    // Starts weirs and solves its first row; the cursor waits in the next.
    ::testing::AssertionResult startWeirs()
    {
        t->type("\"$WEIRS\"\r");
        if (auto ready = tableReady(*t); !ready) return ready;
        t->type("\r10\r3.33\r1\r");
        if (!t->waitForRow(10, FIRST_RESULT) || !t->waitForCursor(11, 2))
            return ::testing::AssertionFailure() << "the first row is not solved" << t->screen();
        const auto found = processesNamed("weirs", t->pid());
        if (found.size() != 1) return ::testing::AssertionFailure() << found.size() << " weirs processes";
        weirs = found[0].pid;
        return settled();
    }

    ::testing::AssertionResult settled()
    {
        if (t->waitForIdle(5000ms, weirs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "never settled" << t->screen();
    }

    bool stopped() const
    {
        const auto info = processInfo(weirs);
        return info && info->state == 'T';
    }

    // Ctrl-Z (with `keys` around it), and the shell's prompt once weirs
    // has stopped.
    ::testing::AssertionResult suspend(std::string_view keys = "\x1a")
    {
        t->sendBytes(keys);
        if (auto prompt = nextPrompt(); !prompt) return prompt;
        if (t->waitUntil([&] { return stopped(); }, 3000ms)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "weirs is not stopped" << t->screen();
    }

    // fg, and the screen as it was, the cursor after `entry` in the second
    // row.
    ::testing::AssertionResult fg(const std::string& entry = "")
    {
        const std::size_t from = t->output().size();
        t->type("fg\r");
        if (!t->waitUntil([&] { return t->output().find("FLOWRATE", from) != std::string::npos; }) ||
            !t->waitForRow(10, FIRST_RESULT))
            return ::testing::AssertionFailure() << "the screen did not come back" << t->screen();
        if (auto quiet = settled(); !quiet) return quiet;
        if (t->row(11) != fullRow(" " + entry) || t->cursorRow() != 11 ||
            t->cursorColumn() != 2 + static_cast<int>(entry.size()))
            return ::testing::AssertionFailure() << "the entry is not \"" << entry << "\"" << t->screen();
        return ::testing::AssertionSuccess();
    }

    // With the shell held, so that it puts no modes of its own on the
    // terminal: weirs is gone, or stopped, within the deadline.
    ::testing::AssertionResult weirsEnded(bool orStopped = false)
    {
        if (t->waitUntil([&] { return processEnded(weirs) || (orStopped && stopped()); }, 3000ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "weirs is still there" << t->screen();
    }

    // ... and the terminal as weirs left it is `modes`, the screen's own
    // modes put back too; what weirs wrote last may still be on its way.
    ::testing::AssertionResult givenBack(const termios& modes)
    {
        t->waitUntil([&] { return static_cast<bool>(terminalGivenBack(*t, modes)); }, 1000ms);
        return terminalGivenBack(*t, modes);
    }

    // Ctrl-Z with the shell held, so that the terminal keeps the modes the
    // stop gave back: they are `user`; then the shell's prompt, weirs stopped.
    void suspendGivingBack(const termios& user)
    {
        {
            ShellHeld shell(*t);
            ASSERT_TRUE(shell.held());
            t->sendBytes("\x1a");
            ASSERT_TRUE(weirsEnded(true));
            EXPECT_TRUE(givenBack(user)) << "Ctrl-Z";
        }
        ASSERT_TRUE(nextPrompt());
        ASSERT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms));
    }

    // How a test leaves weirs once it has the user's modes to give back.
    enum class WayOut { SpaceWithoutAMenuProgram, Sigterm, Crash, MenuProgram };

    // Puts the stand-in menu program, which reports the modes it inherits,
    // where weirs looks first.
    void withMenuProgram() const
    {
        std::filesystem::create_symlink(PROCESS_REPORT_PROGRAM, suite->path() + "/TOSKAV");
    }

    // Leaves weirs by `way` (by Space at the footer, for the menu program
    // too), the shell held meanwhile: the terminal as weirs left it has
    // `user`, and so has the menu program.
    void leaveBy(WayOut way, const termios& user)
    {
        const bool atFooter = way == WayOut::SpaceWithoutAMenuProgram || way == WayOut::MenuProgram;
        if (atFooter) {
            t->type("\r\r");
            ASSERT_TRUE(footerReady(*t));
        }
        {
            ShellHeld shell(*t);
            ASSERT_TRUE(shell.held());
            if (atFooter) t->type(" ");
            if (way == WayOut::Sigterm) ::kill(weirs, SIGTERM);
            if (way == WayOut::Crash) ::kill(weirs, SIGSEGV);
            ASSERT_TRUE(weirsEnded());
            EXPECT_TRUE(givenBack(user));
        }
        ASSERT_TRUE(nextPrompt());
        if (way != WayOut::MenuProgram) return;
        const auto inherited = modesFromStty(suite->readFile("report"), t->initialModes());
        ASSERT_TRUE(inherited) << "the menu program did not report its modes: " << suite->readFile("report");
        EXPECT_EQ(termiosDifference(user, *inherited), "") << "the menu program's modes";
    }

    // The status the shell tells for the job that has just ended.
    ::testing::AssertionResult shellSays(const std::string& status)
    {
        const std::size_t from = t->output().size();
        if (auto prompt = run("echo status $?"); !prompt) return prompt;
        if (t->output().find("status " + status + "\r\n", from) != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the shell did not say status " << status << t->screen();
    }

    std::unique_ptr<TempDirectory> suite;
    std::unique_ptr<PtyTerminal> t;
    int prompts = 0;
    pid_t weirs = -1;
};

// Set while weirs is stopped, the user's modes are what every way out
// gives back, compared field by field as the terminal has them the moment
// weirs has gone (the shell held meanwhile).
TEST_P(UserModes, EveryWayOutGivesBackTheModesTheUserSetWhileItWasStopped)
{
    struct Case {
        const char* name;
        const Setting& setting;
        WayOut wayOut;
        const char* status;  // as the shell tells it
    };
    const Case cases[] = {
        {"stty intr ^A, then Space at the footer with no menu program", INTR_CTRL_A,
         WayOut::SpaceWithoutAMenuProgram, "127"},
        {"stty erase ^H, then SIGTERM", ERASE_CTRL_H, WayOut::Sigterm, "143"},
        {"stty -ixon, then a crash (SIGSEGV)", NO_IXON, WayOut::Crash, "139"},
        {"stty intr ^A, then the menu program", INTR_CTRL_A, WayOut::MenuProgram, "0"},
        {"stty -ixon, then the menu program", NO_IXON, WayOut::MenuProgram, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startShell());
        if (c.wayOut == WayOut::MenuProgram) withMenuProgram();
        ASSERT_TRUE(startWeirs());
        ASSERT_TRUE(suspend());
        termios user{};
        ASSERT_TRUE(setAtThePrompt(c.setting, user));
        ASSERT_TRUE(fg());
        leaveBy(c.wayOut, user);
        if (HasFatalFailure()) return;
#ifdef WEIRS_SANITIZED
        // The sanitizer's handler, which was there before the program's, ends a crash its own way.
        if (c.wayOut == WayOut::Crash) continue;
#endif
        EXPECT_TRUE(shellSays(c.status));
    }
}

// A setting changed from outside while weirs runs (stty -F from another
// window: read the modes, change one thing, set them) is the user's change,
// and only it: whichever way weirs takes the terminal back, each way out
// gives back the user's modes with that change, compared field by field
// (after a stop, the modes the shell resumes it with are the user's). A
// change the program's own modes already have (-ixon) cannot be told from
// them, and the user's setting stays.
TEST_P(UserModes, ASettingChangedFromOutsideWhileItRunsIsKept)
{
    enum class WayIn { CtrlL, ContinueFromOutside, CtrlZThenFg };
    struct Case {
        const char* name;
        const char* sttyAtStart;  // before weirs starts, or none
        void (*change)(termios&);
        bool seen;  // the program's own modes differ there, so the change can be told
        WayIn wayIn;
        WayOut wayOut;
    };
    const auto erase = [](termios& m) { m.c_cc[VERASE] = 0x08; };
    const auto intr = [](termios& m) { m.c_cc[VINTR] = 0x01; };
    const auto noIxon = [](termios& m) { m.c_iflag &= ~tcflag_t{IXON}; };
    const auto isig = [](termios& m) { m.c_lflag |= ISIG; };
    const Case cases[] = {
        {"erase ^H, Ctrl-L, the menu program", nullptr, erase, true, WayIn::CtrlL, WayOut::MenuProgram},
        {"erase ^H, a continue from outside, the menu program", nullptr, erase, true,
         WayIn::ContinueFromOutside, WayOut::MenuProgram},
        {"erase ^H, Ctrl-L, SIGTERM", nullptr, erase, true, WayIn::CtrlL, WayOut::Sigterm},
        {"erase ^H, Ctrl-L, a crash", nullptr, erase, true, WayIn::CtrlL, WayOut::Crash},
        {"intr ^A, Ctrl-Z and fg, SIGTERM", nullptr, intr, true, WayIn::CtrlZThenFg, WayOut::Sigterm},
        {"-ixon, Ctrl-L, the menu program", nullptr, noIxon, false, WayIn::CtrlL, WayOut::MenuProgram},
        {"isig where the user had -isig, Ctrl-L, a crash", "stty -isig", isig, true, WayIn::CtrlL,
         WayOut::Crash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startShell());
        if (c.sttyAtStart) {
            ASSERT_TRUE(run(c.sttyAtStart));
        }
        termios user{};
        ASSERT_TRUE(modesAtThePrompt(user));
        if (c.wayOut == WayOut::MenuProgram) withMenuProgram();
        ASSERT_TRUE(startWeirs());
        termios changed = t->modes();
        c.change(changed);
        t->setModes(changed);
        if (c.seen) c.change(user);
        switch (c.wayIn) {
        case WayIn::CtrlL:
            t->sendBytes("");
            break;
        case WayIn::ContinueFromOutside:
            ::kill(weirs, SIGCONT);
            break;
        case WayIn::CtrlZThenFg: {
            suspendGivingBack(user);  // the stop gives the change back with the rest
            if (HasFatalFailure()) return;
            // From the stop on, the shell's modes are the user's: bash and
            // zsh put their own back meanwhile.
            ASSERT_TRUE(modesAtThePrompt(user));
            ASSERT_TRUE(fg());
            break;
        }
        }
        ASSERT_TRUE(settled());
        leaveBy(c.wayOut, user);
        if (HasFatalFailure()) return;
    }
}

// Killed outright, weirs gives nothing back, but the modes it leaves still
// wait for input (VMIN 1): the shell reads on rather than taking the
// terminal for ended, and `stty sane`, typed blind and ended by Ctrl-J,
// brings a working prompt back.
TEST_P(UserModes, KilledOutrightItLeavesATerminalTheShellSurvives)
{
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(startWeirs());
    ::kill(weirs, SIGKILL);
    ASSERT_TRUE(weirsEnded());
    ASSERT_TRUE(nextPrompt());
    ASSERT_TRUE(t->waitForIdle(ANSWER, t->pid())) << "the shell did not settle";
    ASSERT_FALSE(t->exited()) << "the shell read the end of its input and left";
    t->type("stty sane\n");
    ASSERT_TRUE(nextPrompt());
    const std::size_t from = t->output().size();
    ASSERT_TRUE(run("echo still here"));
    EXPECT_NE(t->output().find("still here", from), std::string::npos) << t->screen();
}

// Each fg reads the modes afresh: stopped again, weirs gives back the
// modes set at its last stop; stopped once more and given other modes,
// it gives back those.
TEST_P(UserModes, EachTakeBackReadsTheModesAgain)
{
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(startWeirs());
    ASSERT_TRUE(suspend());
    termios first{};
    ASSERT_TRUE(setAtThePrompt(ERASE_CTRL_H, first));
    ASSERT_TRUE(fg());
    suspendGivingBack(first);
    if (HasFatalFailure()) return;
    termios second{};
    ASSERT_TRUE(setAtThePrompt(INTR_CTRL_A, second));
    ASSERT_TRUE(fg());
    {
        ShellHeld shell(*t);
        ASSERT_TRUE(shell.held());
        ::kill(weirs, SIGTERM);
        ASSERT_TRUE(weirsEnded());
        EXPECT_TRUE(givenBack(second)) << "SIGTERM";
    }
    ASSERT_TRUE(nextPrompt());
}

// The interrupt character set while weirs was stopped is the one that
// interrupts it after fg, and the modes it leaves still name it; the one
// it replaced is then an ordinary key, refused, and the table goes on.
TEST_P(UserModes, AnInterruptCharacterSetWhileStoppedInterrupts)
{
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(startWeirs());
    ASSERT_TRUE(suspend());
    termios user{};
    ASSERT_TRUE(setAtThePrompt(INTR_CTRL_A, user));
    ASSERT_TRUE(fg());
    const int bells = t->bells();
    t->sendBytes("\x03");
    ASSERT_TRUE(t->waitUntil([&] { return t->bells() > bells || processEnded(weirs); }, 2000ms))
        << t->screen();
    ASSERT_FALSE(processEnded(weirs))
        << "Ctrl-C ended it: the interrupt character read at start" << t->screen();
    t->type("5");
    EXPECT_TRUE(t->waitForRow(11, fullRow(" 5"))) << t->screen();
    ASSERT_TRUE(settled());
    EXPECT_EQ(t->bells(), bells + 1) << "one refused key";
    EXPECT_EQ(t->row(10), fullRow(FIRST_RESULT)) << t->screen();
    {
        ShellHeld shell(*t);
        ASSERT_TRUE(shell.held());
        t->sendBytes("\x01");
        ASSERT_TRUE(weirsEnded()) << "Ctrl-A";
        EXPECT_TRUE(givenBack(user));
    }
    ASSERT_TRUE(nextPrompt());
    EXPECT_TRUE(shellSays("130"));
    const std::size_t from = t->output().size();
    ASSERT_TRUE(run("stty"));
    EXPECT_NE(t->output().find("intr = ^A;", from), std::string::npos) << t->screen();
}

// Started where the user's modes turn the signal characters off (stty
// -isig, as a kiosk or a menu does): Ctrl-C, Ctrl-\ and Ctrl-Z are keys
// like any other, one refused key each, and the table goes on.
TEST_P(UserModes, UnderNoIsigTheSignalCharactersAreRefusedKeys)
{
    struct Case {
        const char* name;
        const char* key;
    };
    const Case cases[] = {{"Ctrl-C", "\x03"}, {"Ctrl-\\", "\x1c"}, {"Ctrl-Z", "\x1a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startShell());
        ASSERT_TRUE(run("stty -isig"));
        ASSERT_TRUE(startWeirs());
        const int bells = t->bells();
        t->sendBytes(c.key);
        EXPECT_TRUE(
            t->waitUntil([&] { return t->bells() > bells || processEnded(weirs) || stopped(); }, 2000ms))
            << t->screen();
        const bool ended = processEnded(weirs);
        EXPECT_FALSE(ended) << "ended by the key" << t->screen();
        EXPECT_FALSE(stopped()) << "stopped by the key" << t->screen();
        if (ended || stopped()) continue;
        t->type("5");
        EXPECT_TRUE(t->waitForRow(11, fullRow(" 5"))) << t->screen();
        ASSERT_TRUE(settled());
        EXPECT_EQ(t->bells(), bells + 1) << "one refused key";
        EXPECT_EQ(t->row(10), fullRow(FIRST_RESULT)) << t->screen();
    }
}

// Under `stty noflsh` the terminal keeps what is typed with its suspend
// character: what followed Ctrl-Z in the same keystrokes is the
// program's after fg (where the terminal discards it, so does the
// program: JobControl.WhatIsTypedWithCtrlZDoesNotReachTheShell). Set at
// start, or while the program was stopped.
TEST_P(UserModes, UnderNoflshWhatFollowsCtrlZIsKept)
{
    for (const bool whileStopped : {false, true}) {
        SCOPED_TRACE(whileStopped ? "stty noflsh while stopped" : "stty noflsh at start");
        ASSERT_TRUE(startShell());
        if (!whileStopped) {
            ASSERT_TRUE(run("stty noflsh"));
        }
        ASSERT_TRUE(startWeirs());
        if (whileStopped) {
            ASSERT_TRUE(suspend());
            ASSERT_TRUE(run("stty noflsh"));
            ASSERT_TRUE(fg());
        }
        ASSERT_TRUE(suspend(std::string("3\x1a") + "9"));
        EXPECT_TRUE(fg("39"));
    }
}

INSTANTIATE_TEST_SUITE_P(Under, UserModes, ::testing::ValuesIn(interactive_shell::SHELLS),
                         interactive_shell::shellName);

// weirs started by a shell that ran `command` first (`stty ... && exec`).
PtyTerminal::Options startedAfter(const std::string& command)
{
    return underShC(command + " && exec \"$WEIRS\"");
}

// Under `stty istrip` the terminal would clear each byte's eighth bit: a
// character beyond ASCII still arrives whole. U+2212 MINUS SIGN is a minus.
TEST(UserModesAtStart, UnderIstripACharacterBeyondAsciiArrivesWhole)
{
    PtyTerminal t(startedAfter("stty istrip"));
    ASSERT_TRUE(tableReady(t));
    t.sendBytes(
        "\xe2\x88\x92"
        "5");
    ASSERT_TRUE(t.waitForIdle());
    EXPECT_EQ(t.row(10), fullRow(" -5")) << t.screen();
    EXPECT_EQ(t.bells(), 0) << t.screen();
}

// Under `stty igncr` the terminal would drop Return, under `stty inlcr`
// turn a line feed into it: Return still ends each entry.
TEST(UserModesAtStart, UnderIgncrOrInlcrReturnEndsTheEntry)
{
    for (const char* stty : {"stty igncr", "stty inlcr"}) {
        SCOPED_TRACE(stty);
        PtyTerminal t(startedAfter(stty));
        ASSERT_TRUE(tableReady(t));
        t.type("\r10\r3.33\r1\r");
        ASSERT_TRUE(t.waitForIdle());
        EXPECT_EQ(t.row(10), fullRow(FIRST_RESULT)) << t.screen();
        EXPECT_EQ(t.cursorRow(), 11) << t.screen();
        EXPECT_EQ(t.cursorColumn(), 2) << t.screen();
        EXPECT_EQ(t.bells(), 0) << t.screen();
    }
}

// What an earlier setting would do to the screen's motions: under `stty
// onlret onocr` the terminal takes a line feed for a carriage return and
// drops the carriage return that follows it; a scrolling region left set
// scrolls part of the screen at a line feed, and insert mode pushes each
// row's text along. The table still stands where it belongs, row by row.
TEST(UserModesAtStart, TheTableStandsInPlaceWhateverWasLeftSet)
{
    struct Case {
        const char* name;
        const char* command;  // run before weirs, on its terminal
    };
    const Case cases[] = {
        {"stty onlret onocr", "stty onlret onocr"},
        {"a scrolling region and insert mode", "printf '\\033[1;12r\\033[4h'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t(startedAfter(c.command));
        ASSERT_TRUE(tableReady(t));
        t.type("\r10\r3.33\r1\r\r10\r3.33\r1\r\r10\r3.33\r1\r\r10\r3.33\r1\r");
        ASSERT_TRUE(t.waitForCursor(14, 2)) << t.screen();
        EXPECT_EQ(t.row(1), fullRow(TITLE_ROW)) << t.screen();
        EXPECT_EQ(t.row(3), fullRow(INSTRUCTION)) << t.screen();
        EXPECT_EQ(t.row(7), fullRow(HEADS)) << t.screen();
        for (int row = 10; row <= 13; ++row) EXPECT_EQ(t.row(row), fullRow(FIRST_RESULT)) << t.screen();
    }
}

}  // namespace
