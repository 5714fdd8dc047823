// Job control as users meet it: weirs started from an interactive shell,
// suspended with Ctrl-Z and brought back, stopped and continued from
// outside, sent to the background, orphaned there, and sent signals while
// stopped. Each time the shell has the terminal, it is checked as the
// shell gets it; each time weirs has it again, its screen and modes are
// back, painted once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interactive_shell.h"
#include "testing/process_table.h"
#include "testing/pty_terminal.h"
#include "testing/terminal_database.h"
#include "testing/terminal_modes.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;
using Milliseconds = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

using interactive_shell::BASH;
using interactive_shell::DASH;
using interactive_shell::Shell;

// The table's heading as it goes out: the screen moves over the blanks in it.
const std::string TABLE_HEADING = "FLOWRATE";

// The command line that starts weirs with the race-widening library
// preloaded: `delay` names the window and its length, and `mark` is the
// file created as it opens.
std::string withRaceWindow(const std::string& delay, const std::string& mark)
{
    return "LD_PRELOAD='" RACE_WINDOWS_LIBRARY "' " + delay + " WEIRS_WINDOW_MARK='" + mark +
           "' ASAN_OPTIONS=verify_asan_link_order=0 \"$WEIRS\"";
}

class JobControl : public ::testing::TestWithParam<TerminalCase> {
protected:
    void TearDown() override { endSession(); }

    void endSession() { interactive_shell::endSession(t); }

    ::testing::AssertionResult startShell(const Shell& shell)
    {
        endSession();
        t = std::make_unique<PtyTerminal>(interactive_shell::shellOptions(shell, optionsFor(GetParam())));
        prompts = 0;
        return nextPrompt(5000ms);  // the shell starting
    }

    // The shell reads a command only once it has shown its prompt: what is
    // typed earlier can be flushed as it takes the terminal back.
    ::testing::AssertionResult nextPrompt(Milliseconds deadline = ANSWER)
    {
        auto prompt = interactive_shell::prompted(*t, ++prompts, deadline);
        return prompt ? prompt : prompt << weirsState();
    }

    // Types a command line at the prompt; the shell's modes at that moment
    // are what the program must give back.
    void command(const std::string& line)
    {
        atPrompt = t->modes();
        t->type(line + "\r");
    }

    // Starts weirs by `line`, solves one row and types "12" into the next entry.
    ::testing::AssertionResult startWeirs(const std::string& line = "\"$WEIRS\"")
    {
        command(line);
        before = atPrompt;
        return oneRowSolved();
    }

    // Started on a terminal of its own (as the program, or under `options`'
    // program), with no shell to resume it: one row solved, "12" typed into
    // the next entry, and the program asleep waiting for the next key.
    ::testing::AssertionResult startedWithoutAShell(const PtyTerminal::Options& options)
    {
        endSession();
        t = std::make_unique<PtyTerminal>(options);
        before = t->initialModes();
        if (auto solved = oneRowSolved(); !solved) return solved;
        if (!t->waitForIdle(ANSWER, weirs)) return ::testing::AssertionFailure() << "not idle" << t->screen();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult oneRowSolved()
    {
        if (auto ready = tableReady(*t); !ready) return ready;
        t->type("\r10\r3.33\r1\r12");
        if (!t->waitForCursor(11, 4, ANSWER))
            return ::testing::AssertionFailure() << "no entry" << t->screen();
        const auto found = processesNamed("weirs", t->pid());
        if (found.size() != 1) return ::testing::AssertionFailure() << found.size() << " weirs processes";
        weirs = found[0].pid;
        return ::testing::AssertionSuccess();
    }

    // Ctrl-Z, and the shell's prompt once the job has stopped, within `deadline`.
    ::testing::AssertionResult suspend(Milliseconds deadline = ANSWER)
    {
        WaitBudget answers(deadline);
        const std::size_t from = t->output().size();
        t->sendBytes("\x1a");
        if (auto prompt = nextPrompt(answers.next()); !prompt) return prompt;
        // The shell may tell of the job once its first process has stopped:
        // a `sh -c` that runs weirs stops at once, weirs after giving the
        // terminal back.
        if (!t->waitUntil([&] { return stopped(); }, answers.next()))
            return ::testing::AssertionFailure() << "the job is not stopped" << t->screen();
        if (occurrences(t->output(), TABLE_HEADING, from) != 0)
            return ::testing::AssertionFailure()
                   << "the table was written out: fg brings it back" << t->screen();
        return ::testing::AssertionSuccess();
    }

    // For failure messages: what has become of the program's process.
    std::string weirsState() const
    {
        if (weirs <= 0) return "";
        const auto info = processInfo(weirs);
        if (!info) return " (weirs is gone)";
        std::ifstream wchan("/proc/" + std::to_string(weirs) + "/wchan");
        std::string waitingIn;
        wchan >> waitingIn;
        return std::string(" (weirs: state ") + info->state + ", in " + waitingIn + ", foreground group " +
               std::to_string(t->foregroundGroup()) + ", its group " + std::to_string(info->group) + ")";
    }

    bool stopped() const
    {
        const auto info = processInfo(weirs);
        return info && info->state == 'T';
    }

    // Continued while the shell has the terminal, weirs has run and stopped
    // itself again: `runs` is timesRun() from before it was continued.
    ::testing::AssertionResult stoppedAgain(long long runs)
    {
        if (t->waitUntil([&] { return timesRun(weirs) > runs && stopped(); }, ANSWER))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "not stopped again in the background, state "
               << (processInfo(weirs) ? processInfo(weirs)->state : '?') << t->screen();
    }

    // The same, and the shell has seen it stop, as a user waits to see:
    // bash continues a job by fg or kill only where it knows the job is
    // stopped, and otherwise only hands it the terminal, leaving it stopped.
    ::testing::AssertionResult stoppedAgainAsTheShellSees(long long runs)
    {
        if (auto again = stoppedAgain(runs); !again) return again;
        return shellTells("Stopped", t->output().size());
    }

    // The screen back as it was, painted once (one clear, the table once)
    // in the bytes from `from`, and the program's own modes with it; all
    // within `deadline`.
    ::testing::AssertionResult screenBack(std::size_t from, const std::string& entry = " 12", int cursor = 4,
                                          Milliseconds deadline = ANSWER)
    {
        WaitBudget answers(deadline);
        if (!t->waitForRow(10, FIRST_RESULT, answers.next()) ||
            !t->waitForRow(11, fullRow(entry), answers.next()) ||
            !t->waitForCursor(11, cursor, answers.next()) || t->row(7) != fullRow(HEADS))
            return ::testing::AssertionFailure() << "the screen did not come back" << t->screen();
        if (!t->waitForIdle(answers.next(), weirs))
            return ::testing::AssertionFailure() << "never settled" << t->screen();
        TerminalModeTracker repaint;
        repaint.feed(std::string_view(t->output()).substr(from));
        const int tables = occurrences(t->output(), TABLE_HEADING, from);
        if (tables != 1 || repaint.fullClears() != 1)
            return ::testing::AssertionFailure()
                   << "painted " << tables << " times with " << repaint.fullClears()
                   << " clears of the screen, wanted once" << t->screen();
        const termios modes = t->modes();
        if (modes.c_lflag & (ICANON | ECHO)) return ::testing::AssertionFailure() << "the shell's line modes";
        if (modes.c_iflag & IXON) return ::testing::AssertionFailure() << "flow control is back on";
        const TerminalModes shown = modesAfter(t->output());
        if (shown.alternateScreen != GetParam().alternateScreen)
            return ::testing::AssertionFailure() << "the program's screen is not back";
        if (shown.keypadApplication != GetParam().keypadTransmit)
            return ::testing::AssertionFailure() << "keypad transmit mode is not back";
        if (shown.cursorHidden) return ::testing::AssertionFailure() << "the entry's cursor is hidden";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult typingGoesOn(Milliseconds deadline = ANSWER)
    {
        t->type("3\r10\r3.33\r");
        if (t->waitForRow(11, " 123.00", deadline)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "typing does not go on" << t->screen();
    }

    // Ctrl-C ends it in the foreground, by the signal, the terminal given
    // back, all within `deadline`. Sent once every key typed before it has
    // been taken: Ctrl-C arriving as a key is being read is a race of its
    // own (Races).
    ::testing::AssertionResult endWithCtrlC(Milliseconds deadline = ANSWER)
    {
        WaitBudget answers(deadline);
        if (!t->waitForIdle(answers.next(), weirs))
            return ::testing::AssertionFailure() << "never settled" << t->screen();
        t->sendBytes("\x03");
        if (auto prompt = nextPrompt(answers.next()); !prompt) return prompt;
        if (auto back = terminalGivenBack(*t, before); !back) return back;
        const std::size_t from = t->output().size();
        command("echo status $?");
        if (t->waitUntil([&] { return t->output().find("status 130", from) != std::string::npos; },
                         answers.next()) &&
            nextPrompt(answers.next()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not ended by Ctrl-C" << t->screen();
    }

    // The shell learns of a job's change in its own time, at the latest
    // when it next waits for a child (it can miss the signal that tells):
    // asked, with a command of its own run first, until its answer from
    // `from` on tells `what`, within a deadline.
    ::testing::AssertionResult shellTells(const std::string& what, std::size_t from,
                                          Milliseconds deadline = 3000ms)
    {
        const auto end = Clock::now() + deadline;
        while (t->output().find(what, from) == std::string::npos) {
            const auto left = std::chrono::duration_cast<Milliseconds>(end - Clock::now());
            if (left <= 0ms)
                return ::testing::AssertionFailure()
                       << "the shell never told " << what << weirsState() << t->screen();
            command("/bin/true; jobs");
            if (auto prompt = nextPrompt(std::max(left, 1000ms)); !prompt) return prompt;
        }
        return ::testing::AssertionSuccess();
    }

    // weirs is gone within the deadline, using little processor time meanwhile.
    ::testing::AssertionResult weirsEnds(Milliseconds deadline = 3000ms)
    {
        const auto start = processCpuTime(weirs);
        auto used = 0ms;
        const bool ended = t->waitUntil(
            [&] {
                if (processEnded(weirs)) return true;
                used = processCpuTime(weirs) - start;
                return false;
            },
            deadline);
        if (!ended) {
            const auto info = processInfo(weirs);
            return ::testing::AssertionFailure()
                   << "still there after " << deadline.count() << " ms, state " << (info ? info->state : '?')
                   << ", " << used.count() << " ms of processor time meanwhile" << t->screen();
        }
        if (used > 300ms)
            return ::testing::AssertionFailure() << "spun before it ended: " << used.count() << " ms";
        return ::testing::AssertionSuccess();
    }

    // Started, suspended and put in the background, the program on its way
    // to stop itself there, held there by the preloaded library, which
    // creates `mark` as the window opens.
    ::testing::AssertionResult onItsWayToStopInTheBackground(const std::string& mark)
    {
        if (auto started = startShell(BASH); !started) return started;
        if (auto started = startWeirs(withRaceWindow("WEIRS_TTOU_DELAY_MS=300", mark)); !started) return started;
        if (auto suspended = suspend(); !suspended) return suspended;
        command("bg");
        if (auto prompt = nextPrompt(); !prompt) return prompt;
        if (t->waitUntil([&] { return std::filesystem::exists(mark); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "never went to stop itself in the background" << weirsState();
    }

    std::unique_ptr<PtyTerminal> t;
    int prompts = 0;
    termios atPrompt{};  // the shell's modes when the last command was typed
    termios before{};    // ... when weirs was started
    pid_t weirs = -1;
};

// The second Ctrl-Z gives the terminal back as the first did, and each fg
// paints the screen once.
TEST_P(JobControl, CtrlZTwice)
{
    WaitBudget answers(5s, ANSWER);
    for (const Shell& shell : {BASH, DASH}) {
        SCOPED_TRACE(shell.name);
        ASSERT_TRUE(startShell(shell));
        ASSERT_TRUE(startWeirs());
        for (const char* round : {"first", "second"}) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(suspend());
            EXPECT_TRUE(terminalGivenBack(*t, before));
            const std::size_t from = t->output().size();
            command("fg");
            ASSERT_TRUE(screenBack(from));
        }
        EXPECT_TRUE(typingGoesOn(answers.next()));
        EXPECT_TRUE(endWithCtrlC(answers.next()));
    }
}

// A suspended program sent a signal ends by it: at once where the shell's
// kill continues it (bash), and put in the background first, too; at the
// fg that continues it where the kill does not (dash), without painting
// its screen first.
TEST_P(JobControl, ASuspendedProgramEndsByTheSignalItIsSent)
{
    struct Case {
        const char* name;
        const Shell& shell;
        bool inTheBackground;
    };
    const Case cases[] = {
        {"Ctrl-Z, kill %1", BASH, false},
        {"Ctrl-Z, bg, kill %1", BASH, true},
        {"Ctrl-Z, kill %1, fg, under dash", DASH, false},
    };
    WaitBudget ends(5s, 3000ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startShell(c.shell));
        ASSERT_TRUE(startWeirs());
        ASSERT_TRUE(suspend());
        if (c.inTheBackground) {
            const long long runs = timesRun(weirs);
            command("bg");
            ASSERT_TRUE(nextPrompt());
            ASSERT_TRUE(stoppedAgainAsTheShellSees(runs));
        }
        const std::size_t from = t->output().size();
        command("kill %1");
        ASSERT_TRUE(nextPrompt());
        if (!c.shell.killContinues) {
            EXPECT_TRUE(stopped()) << "ended before it was continued" << weirsState();
            command("fg");
        }
        EXPECT_TRUE(weirsEnds(ends.next()));
        if (c.shell.killContinues) {
            EXPECT_TRUE(shellTells("Terminated", from, ends.next()));
        } else {
            EXPECT_TRUE(nextPrompt(ends.next()));
        }
        EXPECT_EQ(occurrences(t->output(), TABLE_HEADING, from), 0)
            << "written after the signal" << t->screen();
        EXPECT_TRUE(terminalGivenBack(*t, before));
    }
}

// Stopped by SIGSTOP, which it cannot see, and then killed while in the
// background: it still ends, and takes its screen and keypad mode away
// with it, writing no table over the shell's screen. The termios are the
// shell's by then. With `stty tostop` a write from the background would
// stop it for good, unless SIGTTOU is held off while it writes.
TEST_P(JobControl, StoppedFromOutsideThenKilled)
{
    WaitBudget ends(5s, 3000ms);
    for (const char* tostop : {"", "stty tostop"}) {
        SCOPED_TRACE(*tostop ? tostop : "stty -tostop");
        ASSERT_TRUE(startShell(BASH));
        if (*tostop) {
            command(tostop);
            ASSERT_TRUE(nextPrompt());
        }
        ASSERT_TRUE(startWeirs());
        ::kill(weirs, SIGSTOP);
        ASSERT_TRUE(nextPrompt());
        const std::size_t from = t->output().size();
        command("kill %1");
        ASSERT_TRUE(nextPrompt());
        EXPECT_TRUE(weirsEnds(ends.next())) << "stayed stopped";
        EXPECT_TRUE(shellTells("Terminated", from, ends.next()));
        EXPECT_EQ(occurrences(t->output(), TABLE_HEADING, from), 0)
            << "written from the background" << t->screen();
        EXPECT_TRUE(terminalGivenBack(*t, before));
    }
}

// Stopped from outside and ended while the shell has the terminal, it
// undoes its changes from the background as the crash reset does: every
// undo byte for byte as the terminal database has it, the last change
// first, and nothing else. The signals come from outside too: the shell
// tells of the job only at its next prompt, and writes nothing meanwhile.
TEST_P(JobControl, EndedInTheBackgroundItUndoesEveryChangeLastFirst)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs());
    ::kill(weirs, SIGSTOP);
    ASSERT_TRUE(nextPrompt());
    ASSERT_TRUE(t->waitForIdle(5000ms, t->pid())) << t->screen();
    const std::size_t from = t->output().size();
    ::kill(weirs, SIGTERM);
    ::kill(weirs, SIGCONT);
    ASSERT_TRUE(weirsEnds()) << weirsState();
    ASSERT_TRUE(t->waitForIdle(5000ms, t->pid())) << t->screen();
    EXPECT_EQ(printableBytes(t->output().substr(from)), printableBytes(undoneLastFirst(GetParam().term)));
    EXPECT_TRUE(shellTells("Terminated", t->output().size()));
    EXPECT_TRUE(terminalGivenBack(*t, before));
}

// Stopped by SIGSTOP and continued: in the foreground again it sets its own
// modes and repaints, once; continued while the shell has the terminal, it
// waits, stopped, writing nothing, until fg. (Under bash: dash would keep
// the modes of the program it could not warn, and read no command line.)
TEST_P(JobControl, StoppedFromOutsideAndContinued)
{
    WaitBudget answers(5s, ANSWER);
    for (const bool continuedFirst : {false, true}) {
        SCOPED_TRACE(continuedFirst ? "kill -CONT, then fg" : "fg");
        {
            ASSERT_TRUE(startShell(BASH));
            ASSERT_TRUE(startWeirs());
            ::kill(weirs, SIGSTOP);
            ASSERT_TRUE(nextPrompt());
            std::size_t from = t->output().size();
            if (continuedFirst) {
                const long long runs = timesRun(weirs);
                ::kill(weirs, SIGCONT);
                ASSERT_TRUE(stoppedAgainAsTheShellSees(runs));
                EXPECT_EQ(occurrences(t->output(), TABLE_HEADING, from), 0)
                    << "written from the background" << t->screen();
                from = t->output().size();
            }
            command("fg");
            ASSERT_TRUE(screenBack(from));
            EXPECT_TRUE(typingGoesOn(answers.next()));
            EXPECT_TRUE(endWithCtrlC(answers.next()));
        }
    }
}

// A storm of stops and continues sent from outside, each stop signal
// taking away a continue still pending: the program takes none of that for
// a stop the kernel discarded, which would end it as a terminal gone.
TEST_P(JobControl, AStormOfStopsAndContinuesDoesNotEndIt)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs());
    for (int i = 0; i < 50; ++i) {
        ::kill(weirs, SIGTSTP);
        ::kill(weirs, SIGCONT);
    }
    ::kill(weirs, SIGTSTP);
    ASSERT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms)) << weirsState() << t->screen();
    ASSERT_TRUE(t->waitUntil([&] { return t->output().ends_with("prompt> "); }, 3000ms)) << t->screen();
    EXPECT_FALSE(processEnded(weirs)) << t->screen();
    EXPECT_EQ(t->output().find("the terminal has gone away"), std::string::npos) << t->screen();
}

// Stopped by SIGSTOP and continued by SIGCONT with no shell taking the
// terminal meanwhile (a debugger, kill from elsewhere), while another
// program left the program's screen and set modes of its own: it goes on,
// its screen and modes right again, painted once.
TEST_P(JobControl, StoppedAndContinuedWithNoShell)
{
    t = std::make_unique<PtyTerminal>(optionsFor(GetParam()));
    before = t->initialModes();
    weirs = t->pid();
    ASSERT_TRUE(tableReady(*t));
    t->type("\r10\r3.33\r1\r12");
    ASSERT_TRUE(t->waitForCursor(11, 4)) << t->screen();
    ::kill(weirs, SIGSTOP);
    ASSERT_TRUE(t->waitUntil([&] { return stopped(); }));
    // Only what the terminal type has a way back from.
    const TerminalCase& c = GetParam();
    t->writeFromOutside(std::string(c.alternateScreen ? "\x1b[?1049l" : "") +
                        (c.keypadTransmit ? "\x1b[?1l\x1b>" : "") + (c.hidesCursor ? "\x1b[?25l" : "") +
                        "\x1b[7m\r\nanother program\r\n");
    // The other program's modes: keys one at a time, and no echo, which
    // would show the key typed below as the terminal got it.
    termios others = before;
    others.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    t->setModes(others);
    // A key typed while it is stopped is read once the screen is back: its
    // echo would land on the other program's screen.
    t->type(".");
    ASSERT_TRUE(t->waitUntil([&] { return t->inputWaiting(); }));
    const std::size_t from = t->output().size();
    ::kill(weirs, SIGCONT);
    ASSERT_TRUE(t->waitForRow(11, fullRow(" 12."))) << t->screen();
    const std::string_view written = std::string_view(t->output()).substr(from);
    EXPECT_EQ(written.substr(0, written.find("WEIRS")).find('.'), std::string_view::npos)
        << "the key was echoed before the screen came back";
    ASSERT_TRUE(screenBack(from, " 12.", 5));
    EXPECT_TRUE(t->penPlain()) << "the other program's reverse video";
    t->type("\x7f");
    ASSERT_TRUE(t->waitForRow(11, fullRow(" 12"))) << t->screen();
    EXPECT_TRUE(typingGoesOn());
    ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
    t->sendBytes("\x03");
    const auto status = t->waitForExit(ANSWER);
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << t->screen();
    // Nothing was lent: of the modes it found, only what differs from its
    // own would be the user's change. The other program's -echo -icanon are
    // the program's own modes too, so the user's modes are given back as
    // they were, never a terminal without echo.
    EXPECT_TRUE(terminalGivenBack(*t, before));
}

// Orphaned while in the background (the shell that ran it killed), it can
// no longer be stopped: it ends, rather than spin trying.
TEST_P(JobControl, OrphanedInTheBackgroundItEnds)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs("sh -c 'trap \"\" HUP; \"$WEIRS\"; :'"));
    ASSERT_TRUE(suspend());
    const long long runs = timesRun(weirs);
    command("bg");
    ASSERT_TRUE(nextPrompt());
    ASSERT_TRUE(stoppedAgain(runs));
    const auto info = processInfo(weirs);
    ASSERT_TRUE(info);
    const std::size_t from = t->output().size();
    ::kill(info->parent, SIGKILL);
    EXPECT_TRUE(weirsEnds());
    EXPECT_TRUE(shellTells("Killed", from));
    EXPECT_TRUE(terminalGivenBack(*t, before));
}

// A signal ignored at start (HUP, under nohup) and sent while suspended
// stays ignored: the program goes on after fg.
TEST_P(JobControl, ASignalIgnoredAtStartStaysIgnoredWhileSuspended)
{
    WaitBudget answers(5s, ANSWER);
    for (const Shell& shell : {BASH, DASH}) {
        SCOPED_TRACE(shell.name);
        ASSERT_TRUE(startShell(shell));
        ASSERT_TRUE(startWeirs("sh -c 'trap \"\" HUP; exec \"$WEIRS\"'"));
        ASSERT_TRUE(suspend());
        const long long runs = timesRun(weirs);
        command("kill -HUP %1");
        ASSERT_TRUE(nextPrompt());
        // Continued by bash's kill while in the background, it stops itself
        // again; fg comes once it has.
        if (shell.killContinues) {
            ASSERT_TRUE(stoppedAgainAsTheShellSees(runs));
        }
        const std::size_t from = t->output().size();
        command("fg");
        ASSERT_TRUE(screenBack(from));
        EXPECT_TRUE(typingGoesOn(answers.next()));
        EXPECT_TRUE(endWithCtrlC(answers.next()));
    }
}

// Flow control stays off whenever the program takes the terminal again:
// Ctrl-S is a refused key, never a frozen screen.
TEST_P(JobControl, CtrlSStaysARefusedKey)
{
    struct Case {
        const char* name;
        std::function<::testing::AssertionResult()> leaveAndComeBack;
    };
    const Case cases[] = {
        {"after Ctrl-L",
         [this] {
             const std::size_t from = t->output().size();
             t->sendBytes("\x0c");
             return screenBack(from);
         }},
        {"after Ctrl-Z and fg",
         [this] {
             if (auto suspended = suspend(); !suspended) return suspended;
             const std::size_t from = t->output().size();
             command("fg");
             return screenBack(from);
         }},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startShell(BASH));
        ASSERT_TRUE(startWeirs());
        EXPECT_TRUE(c.leaveAndComeBack());  // and whatever it says, Ctrl-S is tried
        const int bells = t->bells();
        t->sendBytes("\x13");
        t->type("3");
        EXPECT_TRUE(t->waitForRow(11, fullRow(" 123"), answers.next())) << "the screen froze" << t->screen();
        EXPECT_TRUE(t->waitForBells(bells + 1, answers.next())) << t->screen();
        EXPECT_TRUE(t->waitForIdle(answers.next(), weirs));
        EXPECT_EQ(t->bells(), bells + 1);
        t->sendBytes("\x11");  // refused too; and should the screen have frozen, what follows still runs
        EXPECT_TRUE(t->waitForBells(bells + 2, answers.next())) << t->screen();
        EXPECT_TRUE(endWithCtrlC(answers.next()));
    }
}

// Ctrl-Z just before the key wait, after a first Ctrl-Z and fg: held off
// until the wait lets it through, it still wakes the wait and stops the
// program (the preloaded library sleeps before each wait, and marks it).
TEST_P(JobControl, ACtrlZJustBeforeTheKeyWaitAfterAResume)
{
    TempDirectory dir;
    const std::string mark = dir.path() + "/window";
    const auto inTheWindow = [&] {
        return t->waitUntil([&] { return std::filesystem::exists(mark); }) && std::filesystem::remove(mark);
    };
    ASSERT_TRUE(startShell(BASH));
    command(withRaceWindow("WEIRS_PPOLL_DELAY_MS=300", mark));
    before = atPrompt;
    ASSERT_TRUE(tableReady(*t));
    const auto found = processesNamed("weirs", t->pid());
    ASSERT_EQ(found.size(), 1u);
    weirs = found[0].pid;
    ASSERT_TRUE(inTheWindow()) << "the program never went to wait";
    ASSERT_TRUE(suspend());
    command("fg");
    ASSERT_TRUE(t->waitForRow(9, TABLE_RULE) && inTheWindow()) << t->screen();
    t->sendBytes("\x1a");
    ASSERT_TRUE(nextPrompt()) << "Ctrl-Z waited for the next key";
    ASSERT_TRUE(stopped());
    EXPECT_TRUE(terminalGivenBack(*t, before));
    command("fg");
    ASSERT_TRUE(tableReady(*t));
    t->sendBytes("\x03");
    ASSERT_TRUE(nextPrompt());
    EXPECT_TRUE(terminalGivenBack(*t, before));
}

// fg while the program, continued in the background by bg, is on its way
// to stopping itself there: the shell has just made it the foreground, so
// it must not stop, and the screen comes back (the preloaded library
// sleeps before the program sets the terminal's modes from the background,
// which stops it by SIGTTOU there).
TEST_P(JobControl, AnFgWhileItIsStoppingItselfInTheBackground)
{
    TempDirectory dir;
    ASSERT_TRUE(onItsWayToStopInTheBackground(dir.path() + "/window"));
    const std::size_t from = t->output().size();
    command("fg");
    ASSERT_TRUE(screenBack(from)) << "the fg was lost";
    EXPECT_TRUE(typingGoesOn());
    EXPECT_TRUE(endWithCtrlC());
}

// Started where nothing can resume it once stopped (no job-control shell:
// as the command of a terminal emulator or a multiplexer, which makes it a
// session leader or runs it under `sh -c`), Ctrl-Z is one refused key: the
// screen stays as it is, unpainted, and typing goes on. Where the program
// cannot tell beforehand (its process table hidden), the kernel's discarded
// stop is the last word: the screen comes back, painted once.
TEST_P(JobControl, CtrlZWhereNothingCanResumeItIsARefusedKey)
{
    struct Case {
        const char* name;
        const char* program;  // run by sh -c, or nullptr: the program itself, a session leader
        bool flashes;         // the terminal is given back before the stop is known to fail
    };
    const Case cases[] = {
        {"as its own session leader", nullptr, false},
        {"under sh -c, as a multiplexer's command", "\"$WEIRS\"; echo status $?", false},
        {"with its process table hidden",
         "LD_PRELOAD='" RACE_WINDOWS_LIBRARY "' WEIRS_NO_PARENT=1 ASAN_OPTIONS=verify_asan_link_order=0 "
         "\"$WEIRS\"; echo status $?",
         true},
    };
    WaitBudget answers(5s, ANSWER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options = optionsFor(GetParam());
        if (c.program != nullptr) options = underShC(c.program, options);
        ASSERT_TRUE(startedWithoutAShell(options));
        const int bells = t->bells();
        const std::size_t from = t->output().size();
        t->sendBytes("\x1a");
        EXPECT_TRUE(t->waitForBells(bells + 1, answers.next())) << t->screen();
        EXPECT_TRUE(typingGoesOn(answers.next()));
        ASSERT_TRUE(t->waitForIdle(ANSWER, weirs));
        EXPECT_EQ(t->bells(), bells + 1) << "one refused key";
        EXPECT_FALSE(stopped());
        TerminalModeTracker written;
        written.feed(std::string_view(t->output()).substr(from));
        EXPECT_EQ(written.fullClears(), c.flashes ? 1 : 0) << "the screen was painted again";
        EXPECT_EQ(t->row(10), fullRow(FIRST_RESULT)) << t->screen();
        if (c.program == nullptr) {
            t->sendBytes("\x03");
            const auto status = t->waitForExit(answers.next());
            EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << t->screen();
        } else {
            ::kill(weirs, SIGTERM);  // Ctrl-C would end the shell with it
            EXPECT_TRUE(t->waitForText("status 143", answers.next())) << t->screen();
        }
        EXPECT_TRUE(terminalGivenBack(*t, before));
    }
}

// Where the kernel discards the stop and the program could not tell
// beforehand (its process table hidden), the terminal was lent, every
// change undone, before the stop failed: it is taken back whole. Keypad
// transmit and bracketed paste are on again where the type has them, the
// numeric keypad types, and the table is as it was.
TEST_P(JobControl, ADiscardedStopTakesTheTerminalBackWhole)
{
    PtyTerminal::Options options = underShC("LD_PRELOAD='" RACE_WINDOWS_LIBRARY
                                            "' WEIRS_NO_PARENT=1 ASAN_OPTIONS=verify_asan_link_order=0 "
                                            "\"$WEIRS\"; echo status $?",
                                            optionsFor(GetParam()));
    ASSERT_TRUE(startedWithoutAShell(options));
    const int bells = t->bells();
    const std::size_t from = t->output().size();
    t->sendBytes("\x1a");
    ASSERT_TRUE(t->waitForBells(bells + 1)) << t->screen();
    ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
    TerminalModeTracker written;
    written.feed(std::string_view(t->output()).substr(from));
    ASSERT_EQ(written.fullClears(), 1) << "not lent: the stop was refused before the kernel could discard it";
    const TerminalModes modes = modesAfter(t->output());
    const bool bracketedPaste = !capabilityBytes(GetParam().term, "BE").empty();
    EXPECT_EQ(modes.keypadApplication, GetParam().keypadTransmit) << "keypad transmit";
    EXPECT_EQ(modes.bracketedPaste, bracketedPaste) << "bracketed paste";
    EXPECT_EQ(modes.alternateScreen, GetParam().alternateScreen) << "the program's screen";
    EXPECT_FALSE(modes.cursorHidden) << "the entry's cursor";
    t->sendBytes("\x1bOu");  // keypad 5, as the keypad sends it in application mode
    EXPECT_TRUE(t->waitForRow(11, fullRow(" 125"))) << t->screen();
    ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
    EXPECT_EQ(t->bells(), bells + 1) << "one refused key";
    EXPECT_EQ(t->row(7), fullRow(HEADS)) << t->screen();
    EXPECT_EQ(t->row(10), fullRow(FIRST_RESULT)) << t->screen();
    EXPECT_FALSE(stopped());
    ::kill(weirs, SIGTERM);
    EXPECT_TRUE(t->waitForText("status 143")) << t->screen();
    EXPECT_TRUE(terminalGivenBack(*t, before));
}

// Stopped from outside while it reads a key (the preloaded library delays
// each read), then put in the background and killed: the read from the
// background fails instead of stopping the program inside it, so the kill
// ends it.
TEST_P(JobControl, StoppedWhileReadingThenBgAndKilled)
{
    TempDirectory dir;
    const std::string mark = dir.path() + "/window";
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs(withRaceWindow("WEIRS_READ_DELAY_MS=300", mark)));
    std::filesystem::remove(mark);
    t->type("3");
    ASSERT_TRUE(t->waitUntil([&] { return std::filesystem::exists(mark); })) << "no read";
    ::kill(weirs, SIGSTOP);
    ASSERT_TRUE(nextPrompt());
    command("bg");
    ASSERT_TRUE(nextPrompt());
    ASSERT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms)) << weirsState();
    ASSERT_TRUE(shellTells("Stopped", t->output().size()));
    const std::size_t from = t->output().size();
    command("kill %1");
    ASSERT_TRUE(nextPrompt());
    EXPECT_TRUE(weirsEnds()) << weirsState();
    EXPECT_TRUE(shellTells("Terminated", from));
    EXPECT_TRUE(terminalGivenBack(*t, before));
}

// Started with SIGTTOU blocked, as a parent's mask may leave it: put in
// the background it still stops there until fg, rather than spin setting
// the terminal's modes the kernel no longer stops it for.
TEST_P(JobControl, StartedWithTtouBlockedItStopsInTheBackground)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs(withRaceWindow("WEIRS_TTOU_BLOCKED=1", "/dev/null")));
    ASSERT_TRUE(suspend());
    const long long runs = timesRun(weirs);
    const auto cpuBefore = processCpuTime(weirs);
    command("bg");
    ASSERT_TRUE(nextPrompt());
    ASSERT_TRUE(stoppedAgainAsTheShellSees(runs)) << weirsState();
    EXPECT_LT((processCpuTime(weirs) - cpuBefore).count(), 300) << "spun in the background";
    const std::size_t from = t->output().size();
    command("fg");
    ASSERT_TRUE(screenBack(from));
    EXPECT_TRUE(typingGoesOn());
    EXPECT_TRUE(endWithCtrlC());
}

// A signal arriving just as the program, continued in the background by
// bg, goes to stop itself there (the preloaded library delays its setting
// of the terminal's modes from the background, and marks it): Ctrl-Z is
// the same stop, made once, nothing written, and fg brings the screen back
// painted once; a plain SIGTERM, with no continue after it, still ends it.
TEST_P(JobControl, ASignalAsItStopsItselfInTheBackground)
{
    WaitBudget answers(5s, 3000ms);
    for (const int signal : {SIGTSTP, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        TempDirectory dir;
        ASSERT_TRUE(onItsWayToStopInTheBackground(dir.path() + "/window"));
        const std::size_t from = t->output().size();
        ::kill(weirs, signal);
        if (signal == SIGTERM) {
            EXPECT_TRUE(weirsEnds(answers.next())) << weirsState();
            EXPECT_TRUE(terminalGivenBack(*t, before));
            continue;
        }
        ASSERT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms)) << weirsState();
        EXPECT_TRUE(shellTells("Stopped", from, answers.next()));
        EXPECT_EQ(occurrences(t->output(), TABLE_HEADING, from), 0) << "written from the background";
        const std::size_t atFg = t->output().size();
        command("fg");
        ASSERT_TRUE(screenBack(atFg));
        EXPECT_TRUE(typingGoesOn(answers.next()));
        EXPECT_TRUE(endWithCtrlC(answers.next()));
    }
}

// Moved to the background with no job-control signal at all (the
// terminal's foreground handed to the shell's group by another job's
// tcsetpgrp), then woken by a key: the read fails, and the program stops
// until fg rather than take the terminal for gone. The key (a blank) is
// the shell's.
TEST_P(JobControl, MovedToTheBackgroundWithoutASignalItWaitsForFg)
{
    TempDirectory dir;
    const std::string mark = dir.path() + "/hand over";
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs("\"" HAND_FOREGROUND_PROGRAM "\" '" + mark + "' & \"$WEIRS\""));
    ASSERT_TRUE(t->waitForIdle(ANSWER, weirs));
    std::ofstream{mark};
    ASSERT_TRUE(t->waitUntil([&] { return t->foregroundGroup() == t->pid(); }, ANSWER)) << weirsState();
    t->sendBytes(" ");
    ASSERT_TRUE(t->waitUntil([&] { return stopped() || processEnded(weirs); }, ANSWER)) << weirsState();
    ASSERT_TRUE(stopped()) << "not waiting for fg" << weirsState();
    ASSERT_TRUE(nextPrompt());
    const std::size_t from = t->output().size();
    command("fg");
    ASSERT_TRUE(screenBack(from)) << weirsState();
    EXPECT_TRUE(typingGoesOn());
    EXPECT_TRUE(endWithCtrlC());
}

// A second stop asked for while the terminal is being given back for a
// first (the preloaded library delays that): Ctrl-Z typed again, or
// SIGTSTP sent from outside. It is the same stop: one fg brings the screen
// back.
TEST_P(JobControl, TwoStopsInQuickSuccessionAreOne)
{
    WaitBudget answers(5s, ANSWER);
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "Ctrl-Z twice" : "Ctrl-Z, and SIGTSTP from outside");
        TempDirectory dir;
        const std::string mark = dir.path() + "/window";
        ASSERT_TRUE(startShell(BASH));
        ASSERT_TRUE(startWeirs(withRaceWindow("WEIRS_GIVE_BACK_DELAY_MS=300", mark)));
        ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
        t->sendBytes("\x1a");
        ASSERT_TRUE(t->waitUntil([&] { return std::filesystem::exists(mark); })) << "never gave the terminal back";
        if (typed)
            t->sendBytes("\x1a");
        else
            ::kill(weirs, SIGTSTP);
        ASSERT_TRUE(nextPrompt());
        ASSERT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms)) << weirsState();
        const std::size_t from = t->output().size();
        command("fg");
        ASSERT_TRUE(screenBack(from)) << "one fg did not bring it back" << weirsState();
        EXPECT_TRUE(typingGoesOn(answers.next()));
        EXPECT_TRUE(endWithCtrlC(answers.next()));
    }
}

// Of a stop asked for and a continue, the later counts, as the kernel's own
// stop and continue: a continue that comes after Ctrl-Z, while the
// terminal is being given back and before the program has stopped, leaves
// it going on, its screen back; a storm of stops and continues sent while
// the program holds them off counts as its last.
TEST_P(JobControl, TheLaterOfAStopAndAContinueCounts)
{
    struct Case {
        const char* name;
        const char* window;  // the preloaded library's delay, with the signals held off
        bool ctrlZFirst;
        int storm;     // stop and continue pairs sent in the window
        bool endStop;  // a last stop after them
    };
    const Case cases[] = {
        {"a continue just after Ctrl-Z", "WEIRS_GIVE_BACK_DELAY_MS=300", true, 0, false},
        {"a storm ending with a continue", "WEIRS_PPOLL_DELAY_MS=300", false, 50, false},
        {"a storm ending with a stop", "WEIRS_PPOLL_DELAY_MS=300", false, 50, true},
    };
    WaitBudget answers(5s, ANSWER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string mark = dir.path() + "/window";
        ASSERT_TRUE(startShell(BASH));
        ASSERT_TRUE(startWeirs(withRaceWindow(c.window, mark)));
        ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
        std::filesystem::remove(mark);
        const std::size_t from = t->output().size();
        if (c.ctrlZFirst)
            t->sendBytes("\x1a");
        else
            t->type("3");  // wakes the key wait, which then sleeps again through the window
        ASSERT_TRUE(t->waitUntil([&] { return std::filesystem::exists(mark); })) << "no window";
        for (int i = 0; i < c.storm; ++i) {
            ::kill(weirs, SIGTSTP);
            ::kill(weirs, SIGCONT);
        }
        if (c.ctrlZFirst) ::kill(weirs, SIGCONT);
        if (c.endStop) {
            ::kill(weirs, SIGTSTP);
            ASSERT_TRUE(nextPrompt());
            EXPECT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms)) << weirsState();
            continue;
        }
        // Continued, it takes the terminal back and paints its screen again.
        ASSERT_TRUE(t->waitUntil([&] { return occurrences(t->output(), TABLE_HEADING, from) > 0; }))
            << weirsState() << t->screen();
        EXPECT_TRUE(t->waitForRow(11, fullRow(c.ctrlZFirst ? " 12" : " 123"), answers.next())) << t->screen();
        ASSERT_TRUE(t->waitForIdle(5000ms, weirs)) << weirsState();
        EXPECT_FALSE(stopped());
        EXPECT_EQ(occurrences(t->output(), "prompt> ", from), 0) << "the shell saw it stop" << t->screen();
        if (c.ctrlZFirst) {
            EXPECT_TRUE(screenBack(from, " 12", 4, answers.next()));
            t->type("3");
        }
        EXPECT_TRUE(t->waitForRow(11, fullRow(" 123"), answers.next())) << t->screen();
        EXPECT_TRUE(endWithCtrlC(answers.next()));
    }
}

// What was typed for the program together with Ctrl-Z, or after it while
// the program gives the terminal back, is discarded, as the terminal
// discards it: none of it reaches the shell.
TEST_P(JobControl, WhatIsTypedWithCtrlZDoesNotReachTheShell)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs());
    ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
    t->sendBytes("3\x1a" "echo LEAKED\r");
    ASSERT_TRUE(nextPrompt());
    ASSERT_TRUE(t->waitUntil([&] { return stopped(); }, 3000ms)) << weirsState();
    const std::size_t from = t->output().size();
    command("echo done");
    ASSERT_TRUE(t->waitUntil([&] { return t->output().find("done\r\n", from) != std::string::npos; }))
        << t->screen();
    ASSERT_TRUE(nextPrompt());
    EXPECT_EQ(t->output().find("LEAKED\r\n"), std::string::npos) << t->screen();
    const int bells = t->bells();
    command("fg");
    ASSERT_TRUE(t->waitForRow(11, fullRow(" 123"))) << "the 3 before Ctrl-Z is the program's" << t->screen();
    ASSERT_TRUE(t->waitForIdle(5000ms, weirs));
    EXPECT_EQ(t->cursorRow(), 11);
    EXPECT_EQ(t->cursorColumn(), 5) << "what followed Ctrl-Z was typed after fg";
    EXPECT_EQ(t->bells(), bells) << "what followed Ctrl-Z was typed after fg";
    EXPECT_TRUE(endWithCtrlC());
}

// The terminal resized while the program is stopped: the shell has the
// terminal then, and the resize's signal goes to the shell alone. At fg
// the screen is shown at the size the terminal has then: the notice on one
// too small (keys refused), the screen again on one large enough.
TEST_P(JobControl, AResizeWhileStoppedIsSeenAtFg)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs());
    ASSERT_TRUE(suspend());
    t->resize(20, 70);
    command("fg");
    EXPECT_TRUE(t->waitForRow(1, "weirs needs a terminal of 80 x 24; this one is 70 x 20", ANSWER))
        << t->screen();
    ASSERT_TRUE(t->waitForIdle(ANSWER, weirs));
    const int bells = t->bells();
    t->type("9");
    EXPECT_TRUE(t->waitForBells(bells + 1, ANSWER)) << "keys are refused while too small" << t->screen();
    ASSERT_TRUE(suspend());
    t->resize(GetParam().rows, 80);
    const std::size_t from = t->output().size();
    command("fg");
    EXPECT_TRUE(screenBack(from));
    EXPECT_TRUE(typingGoesOn());
    EXPECT_TRUE(endWithCtrlC());
}

// Under a shell without job control that a job-control shell started (a
// wrapper script, `sh -c`), Ctrl-Z stops the whole job, the sh with it; the
// program gives the terminal back before the job counts as stopped, so the
// shell's report and prompt are on the shell's own screen, and one fg
// brings the program back. The preloaded library sleeps before the modes are given back as
// the terminal is given back: a sh stopped by the same Ctrl-Z at once lets
// the shell take the terminal meanwhile.
TEST_P(JobControl, CtrlZUnderAShellWithoutJobControlGivesTheTerminalBackFirst)
{
    ASSERT_TRUE(startShell(BASH));
    ASSERT_TRUE(startWeirs("sh -c 'LD_PRELOAD=" RACE_WINDOWS_LIBRARY
                           " WEIRS_GIVE_BACK_DELAY_MS=300 ASAN_OPTIONS=verify_asan_link_order=0 \"$WEIRS\";"
                           " echo status $?'"));
    ASSERT_TRUE(suspend());
    EXPECT_TRUE(t->waitForText("Stopped", ANSWER))
        << "the shell's report is not on its screen" << t->screen();
    EXPECT_TRUE(terminalGivenBack(*t, before));
    const std::size_t from = t->output().size();
    command("fg");
    ASSERT_TRUE(screenBack(from)) << weirsState();
    EXPECT_TRUE(typingGoesOn());
    EXPECT_TRUE(endWithCtrlC());
}

INSTANTIATE_TEST_SUITE_P(On, JobControl, ::testing::ValuesIn(TERMINAL_CASES), terminalCaseName);

}  // namespace
