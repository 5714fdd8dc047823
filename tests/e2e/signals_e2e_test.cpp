// Every signal and every race: the terminal is given back and the program
// ends by the signal that ended it; nothing a parent did to the signals
// disables Ctrl-C; the menu program inherits a clean process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "testing/pty_terminal.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// How the program ends after `signal`: by it, once the terminal is given
// back. In a sanitized build the sanitizer's handler, which was there
// before the program's, takes the faults it knows: it reports the fault,
// which shows that the program handed the signal on, and exits.
::testing::AssertionResult endedBy(PtyTerminal& t, int signal, std::chrono::milliseconds deadline = 2000ms)
{
    const auto status = t.waitForExit(deadline);
#ifdef WEIRS_SANITIZED
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE) {
        if (!status) return ::testing::AssertionFailure() << "still running";
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) == 0)
            return ::testing::AssertionFailure() << "wait status " << *status << ", wanted the sanitizer's exit";
        if (t.output().find("AddressSanitizer") == std::string::npos)
            return ::testing::AssertionFailure() << "the sanitizer's report is lost" << t.screen();
        return ::testing::AssertionSuccess();
    }
#endif
    return diedBy(status, signal);
}

struct Signals : ::testing::TestWithParam<TerminalCase> {};

TEST_P(Signals, EachEndsTheProgramByItselfWithTheTerminalGivenBack)
{
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSYS, SIGSTKFLT, SIGRTMIN,
                           SIGRTMIN + 1, SIGRTMAX,
                           // faults: the terminal is reset from the handler itself
                           SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
    WaitBudget ends(5s, 2000ms);
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        PtyTerminal t(optionsFor(GetParam()));
        ASSERT_TRUE(waitingAt(t, false));
        t.signal(signal);
        EXPECT_TRUE(endedBy(t, signal, ends.next()));
        EXPECT_TRUE(terminalGivenBack(t));
    }
}

TEST_P(Signals, KeysAndSignalsAtTheFooterEndItTheSameWay)
{
    struct Case {
        const char* name;
        bool atFooter;
        int signal;
        const char* keys;  // sent instead of a signal from outside
    };
    const Case cases[] = {
        {"Ctrl-C in an entry", false, SIGINT, "\x03"},     {"Ctrl-C at the footer", true, SIGINT, "\x03"},
        {"Ctrl-\\ in an entry", false, SIGQUIT, "\x1c"},   {"SIGTERM at the footer", true, SIGTERM, nullptr},
        {"SIGHUP at the footer", true, SIGHUP, nullptr},   {"SIGQUIT at the footer", true, SIGQUIT, nullptr},
        {"SIGSEGV at the footer", true, SIGSEGV, nullptr},
    };
    WaitBudget ends(5s, 2000ms);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t(optionsFor(GetParam()));
        ASSERT_TRUE(waitingAt(t, c.atFooter, GetParam().hidesCursor));
        if (c.keys != nullptr)
            t.sendBytes(c.keys);
        else
            t.signal(c.signal);
        EXPECT_TRUE(endedBy(t, c.signal, ends.next()));
        EXPECT_TRUE(terminalGivenBack(t));
    }
}

// The crash reset, written from the handler, undoes the program's changes
// to the terminal in the reverse of the order they were made: every undo
// byte for byte as the terminal database has it, the last change first,
// and nothing else.
TEST_P(Signals, ACrashUndoesEveryChangeLastFirst)
{
    const std::string undo = undoneLastFirst(GetParam().term);
    for (const int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        PtyTerminal t(optionsFor(GetParam()));
        ASSERT_TRUE(waitingAt(t, false));
        ASSERT_TRUE(t.waitForIdle());
        const std::size_t from = t.output().size();
        t.signal(signal);
        EXPECT_TRUE(endedBy(t, signal));
        std::string written = t.output().substr(from);
#ifdef WEIRS_SANITIZED
        // The sanitizer's report of the fault follows.
        if (signal == SIGSEGV) written = written.substr(0, written.find("AddressSanitizer"));
#endif
        EXPECT_EQ(printableBytes(written), printableBytes(undo));
    }
}

// A real fault, not a signal sent: the stack overflows inside the key wait
// (the preloaded library recurses without end), and the crash handler,
// on a stack of its own, still gives the terminal back.
TEST_P(Signals, AStackOverflowStillGivesTheTerminalBack)
{
    PtyTerminal::Options options = optionsFor(GetParam());
    options.environment = {{"LD_PRELOAD", RACE_WINDOWS_LIBRARY},
                           {"WEIRS_OVERFLOW_IN_PPOLL", "1"},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    PtyTerminal t(options);
    const auto status = t.waitForExit(5000ms);
    ASSERT_TRUE(status) << t.screen();
    EXPECT_NE(t.output().find("FLOWRATE"), std::string::npos) << "the table was shown before the key wait";
#ifdef WEIRS_SANITIZED
    // The sanitizer's own handler reports the overflow and exits.
    EXPECT_TRUE(WIFEXITED(*status) || WIFSIGNALED(*status)) << *status;
#else
    EXPECT_TRUE(diedBy(status, SIGSEGV));
#endif
    EXPECT_TRUE(terminalGivenBack(t));
}

// What was there before the program's crash handler (a sanitizer's, a
// crash reporter's) still runs once the terminal is given back.
TEST_P(Signals, ACrashIsHandedToTheActionThatWasThereBefore)
{
    for (const int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        TempDirectory dir;
        const std::string mark = dir.path() + "/previous-handler";
        PtyTerminal::Options options = optionsFor(GetParam());
        options.environment = {{"LD_PRELOAD", RACE_WINDOWS_LIBRARY},
                               {"WEIRS_CRASH_HANDLER_MARK", mark},
                               {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
        PtyTerminal t(options);
        ASSERT_TRUE(waitingAt(t, false));
        t.signal(signal);
        EXPECT_TRUE(diedBy(t.waitForExit(2000ms), signal));
        EXPECT_EQ(dir.readFile("previous-handler"), std::to_string(signal))
            << "the previous action never ran";
        EXPECT_TRUE(terminalGivenBack(t));
    }
}

// What the shell writes once a crash has ended the program shows as text
// where the cursor was left: the reset written from the crash handler is
// whole, and leaves no sequence unfinished to take the shell's first byte.
TEST_P(Signals, WhatTheShellWritesAfterACrashShowsAsText)
{
    WaitBudget answers(5s, ANSWER);
    for (const int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        PtyTerminal t(optionsFor(GetParam()));
        ASSERT_TRUE(waitingAt(t, false));
        // The terminal stays open once the program has ended, as the
        // shell that started it holds it.
        const int shell = open(("/proc/" + std::to_string(t.pid()) + "/fd/0").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(shell, 0);
        t.signal(signal);
        EXPECT_TRUE(t.waitUntil([&] { return t.exited(); }, answers.next())) << t.screen();
        t.writeFromOutside("prompt> ");
        // The prompt's eight characters, right before the cursor.
        EXPECT_TRUE(t.waitUntil(
            [&] {
                const int column = t.cursorColumn();
                return column > 8 && t.row(t.cursorRow()).substr(column - 9, 8) == "prompt> ";
            },
            answers.next()))
            << t.screen();
        close(shell);
    }
}

INSTANTIATE_TEST_SUITE_P(On, Signals, ::testing::ValuesIn(TERMINAL_CASES), terminalCaseName);

// A signal that ends the program is answered however input keeps coming:
// sent while arrow keys stream in without a pause, SIGTERM ends the
// program while the stream still goes on, the table left behind.
TEST(SignalsUnderInput, ATerminatingSignalIsAnsweredWhileKeysStreamIn)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r10\r3.33\r1\r");
    ASSERT_TRUE(t.waitForRow(10, fullRow(FIRST_RESULT))) << t.screen();
    std::string arrows;
    for (int i = 0; i < 1024; ++i) arrows += "\x1b[A";
    // Keeps the program's input full for `duration`, or until it has ended.
    const auto stream = [&](std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end && !t.exited()) {
            t.sendBytes(arrows);
            t.waitUntil([&] { return t.exited(); }, 1ms);
        }
    };
    stream(300ms);
    const auto sent = std::chrono::steady_clock::now();
    t.signal(SIGTERM);
    stream(3000ms);
    const auto status = t.waitForExit(ANSWER);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    std::cout << "SIGTERM during a stream of keys answered in " << took.count() << " ms\n";
    EXPECT_TRUE(diedBy(status, SIGTERM));
    EXPECT_LT(took, 3000ms) << "ended only once the keys stopped";
    EXPECT_NE(t.output().rfind(FIRST_RESULT), std::string::npos);
}

// The terminal's interrupt character is the one its modes name when the
// program starts: after `stty intr ^X`, Ctrl-X ends it by SIGINT, and
// Ctrl-C is a refused key. After `stty intr undef` no character
// interrupts: Ctrl-C is refused, and so is NUL, the value that stands for
// no character in the modes.
TEST(SignalsFromTheTerminal, TheInterruptCharacterIsTheOneTheModesName)
{
    struct Case {
        const char* stty;
        std::string refused;    // keys, each one refused
        const char* interrupt;  // the key that interrupts, if any
    };
    const Case cases[] = {
        {"stty intr ^X", "\x03", "\x18"},
        {"stty intr undef", std::string("\x03\0", 2), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stty);
        PtyTerminal t(underShC(std::string(c.stty) + " && exec \"$WEIRS\""));
        ASSERT_TRUE(tableReady(t));
        WaitBudget answers(5s, ANSWER);
        for (const char key : c.refused) t.sendBytes(std::string(1, key));
        EXPECT_TRUE(t.waitForBells(static_cast<int>(c.refused.size()), answers.next())) << t.screen();
        t.type("5");
        EXPECT_TRUE(t.waitForRow(10, fullRow(" 5"), answers.next())) << t.screen();
        ASSERT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.bells(), static_cast<int>(c.refused.size())) << "one refused key each";
        if (c.interrupt != nullptr) {
            t.sendBytes(c.interrupt);
            EXPECT_TRUE(diedBy(t.waitForExit(answers.next()), SIGINT)) << t.screen();
        } else {
            EXPECT_FALSE(t.exited());
            t.signal(SIGTERM);
            EXPECT_TRUE(diedBy(t.waitForExit(answers.next()), SIGTERM)) << t.screen();
        }
    }
}

// A parent's mask is inherited across exec; the program still sees what it
// acts on.
TEST(SignalsFromTheParent, WhatTheParentBlockedStillReachesTheProgram)
{
    struct Case {
        const char* name;
        std::vector<int> blocked;
        std::function<::testing::AssertionResult(PtyTerminal&)> check;
    };
    const Case cases[] = {
        {"Ctrl-C",
         {SIGINT, SIGTERM},
         [](PtyTerminal& t) {
             t.sendBytes("\x03");
             auto died = diedBy(t.waitForExit(2000ms), SIGINT);
             return died ? terminalGivenBack(t) : died;
         }},
        {"a resize",
         {SIGWINCH},
         [](PtyTerminal& t) {
             t.resize(20, 70);
             if (t.waitForRow(1, "weirs needs a terminal of 80 x 24; this one is 70 x 20"))
                 return ::testing::AssertionSuccess();
             return ::testing::AssertionFailure() << "the resize was not seen" << t.screen();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        options.blockedSignals = c.blocked;
        PtyTerminal t(options);
        ASSERT_TRUE(waitingAt(t, false));
        EXPECT_TRUE(c.check(t));
    }
}

TEST(SignalsFromTheParent, OnesIgnoredAtStartStayIgnored)
{
    PtyTerminal::Options options;
    options.ignoredSignals = {SIGTERM, SIGINT, SIGHUP};
    PtyTerminal t(options);
    ASSERT_TRUE(waitingAt(t, false));
    for (const int signal : options.ignoredSignals) {
        SCOPED_TRACE(strsignal(signal));
        t.signal(signal);
        ASSERT_TRUE(t.waitForIdle());
        EXPECT_FALSE(t.exited());
    }
    t.type("3");
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 123"))) << "still answering keys" << t.screen();
}

// The program with the race-widening library preloaded.
PtyTerminal::Options withWindow(const char* delayVariable, const std::string& mark)
{
    PtyTerminal::Options options;
    options.environment = {{"LD_PRELOAD", RACE_WINDOWS_LIBRARY},
                           {delayVariable, "400"},
                           {"WEIRS_WINDOW_MARK", mark},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    return options;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Whatever comes just before the key wait, between the last look for a
// signal and the sleep, still wakes it.
TEST(Races, NothingJustBeforeTheKeyWaitIsLost)
{
    struct Case {
        const char* name;
        std::function<::testing::AssertionResult(PtyTerminal&)> sendAndCheck;
    };
    const Case cases[] = {
        {"a resize",
         [](PtyTerminal& t) {
             t.resize(20, 70);  // the kernel's own SIGWINCH, and only that
             if (t.waitForRow(1, "weirs needs a terminal of 80 x 24; this one is 70 x 20", 3000ms))
                 return ::testing::AssertionSuccess();
             return ::testing::AssertionFailure() << "the resize waited for the next key" << t.screen();
         }},
        {"SIGTERM",
         [](PtyTerminal& t) {
             t.signal(SIGTERM);
             auto died = diedBy(t.waitForExit(3000ms), SIGTERM);
             return died ? terminalGivenBack(t) : died << " (the signal waited for the next key)";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string mark = dir.path() + "/window";
        PtyTerminal t(withWindow("WEIRS_PPOLL_DELAY_MS", mark));
        ASSERT_TRUE(tableReady(t));
        ASSERT_TRUE(t.waitUntil([&] { return exists(mark); })) << "the program never went to wait";
        std::filesystem::remove(mark);
        t.type("1");
        // The echo is drawn, then the program sleeps on its way to the wait.
        ASSERT_TRUE(t.waitForRow(10, " 1") && t.waitUntil([&] { return exists(mark); })) << t.screen();
        EXPECT_TRUE(c.sendAndCheck(t));
    }
}

// A key, and Ctrl-C while the program is on its way to read it: the
// terminal throws the key away as it sends SIGINT, and the program still
// ends by the signal rather than wait in the read for a key that is gone.
TEST(Races, AnInterruptThatDiscardsTheKeyBeingReadStillEndsTheProgram)
{
    TempDirectory dir;
    const std::string mark = dir.path() + "/window";
    PtyTerminal t(withWindow("WEIRS_READ_DELAY_MS", mark));
    ASSERT_TRUE(tableReady(t));
    std::filesystem::remove(mark);
    t.type("1");
    ASSERT_TRUE(t.waitUntil([&] { return exists(mark); })) << "the key was never read";
    t.sendBytes("\x03");
    EXPECT_TRUE(diedBy(t.waitForExit(3000ms), SIGINT)) << "waiting in the read";
    EXPECT_TRUE(terminalGivenBack(t));
}

// Ctrl-L takes the terminal back in place: the program's modes are set
// again straight from the user's (a change made from outside merged in),
// never through a moment in which the terminal echoes, holds a line or
// answers the signal characters itself. The preloaded library marks every
// setting of modes that echo.
TEST(Races, CtrlLNeverGivesTheTerminalTheUsersModesOnTheWay)
{
    TempDirectory dir;
    const std::string mark = dir.path() + "/window";
    PtyTerminal t(withWindow("WEIRS_GIVE_BACK_DELAY_MS", mark));
    ASSERT_TRUE(tableReady(t));
    termios changed = t.modes();
    changed.c_cc[VERASE] = 0x08;
    t.setModes(changed);
    t.sendBytes("\x0c");
    ASSERT_TRUE(t.waitForIdle()) << t.screen();
    EXPECT_FALSE(exists(mark)) << "the terminal had the user's modes on the way";
    EXPECT_EQ(t.modes().c_lflag & (ECHO | ICANON | ISIG), 0u);
    t.sendBytes("\x03");
    EXPECT_TRUE(diedBy(t.waitForExit(3000ms), SIGINT));
    termios user = t.initialModes();
    user.c_cc[VERASE] = 0x08;
    EXPECT_TRUE(terminalGivenBack(t, user));
}

// A signal pending or arriving while the terminal is given back, on the way
// to the menu program, ends the program instead of vanishing.
TEST(Races, ASignalOnTheWayToTheMenuProgramEndsTheProgram)
{
    for (const char* window : {"WEIRS_GIVE_BACK_DELAY_MS", "WEIRS_EXECV_DELAY_MS"}) {
        SCOPED_TRACE(window);
        TempDirectory dir;
        const std::string mark = dir.path() + "/window";
        dir.writeScript("TOSKAV", "echo menu running\nsleep 5\n");
        PtyTerminal::Options options = withWindow(window, mark);
        options.environment.emplace_back("PATH", dir.path() + ":/usr/bin:/bin");
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        t.type("\r\r");
        ASSERT_TRUE(footerReady(t));
        t.type(" ");
        ASSERT_TRUE(t.waitUntil([&] { return exists(mark); })) << t.screen();
        t.signal(SIGTERM);
        EXPECT_TRUE(diedBy(t.waitForExit(3000ms), SIGTERM));
        EXPECT_EQ(t.screen().find("menu running"), std::string::npos) << t.screen();
        EXPECT_TRUE(terminalGivenBack(t));
    }
}

}  // namespace
