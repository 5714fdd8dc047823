// The terminal held through time: a setting changed from outside while the
// program runs is the user's change and nothing more; a terminal that takes
// no output never holds the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "testing/process_table.h"
#include "testing/pty_terminal.h"
#include "testing/termios_difference.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;
using Clock = std::chrono::steady_clock;

// The terminal's modes changed from outside, as stty -F does: read, one
// change made, set.
void changeFromOutside(PtyTerminal& t, const std::function<void(termios&)>& change)
{
    termios modes = t.modes();
    change(modes);
    t.setModes(modes);
}

// `stty -F ... intr ^A` while the program runs, then Ctrl-L: Ctrl-A is the
// interrupt, Ctrl-C one refused key, and the modes given back name ^A.
TEST(ChangedFromOutside, AnInterruptCharacterSetFromOutsideInterruptsAfterCtrlL)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    changeFromOutside(t, [](termios& m) { m.c_cc[VINTR] = 0x01; });
    t.sendBytes("\x0c");
    ASSERT_TRUE(t.waitForIdle());
    const int bells = t.bells();
    t.sendBytes("\x03");
    ASSERT_TRUE(t.waitForBells(bells + 1, ANSWER)) << "Ctrl-C is not a refused key" << t.screen();
    ASSERT_TRUE(t.waitForIdle());
    EXPECT_EQ(t.bells(), bells + 1);
    t.sendBytes("\x01");
    EXPECT_TRUE(diedBy(t.waitForExit(ANSWER), SIGINT)) << "Ctrl-A";
    termios user = t.initialModes();
    user.c_cc[VINTR] = 0x01;
    EXPECT_TRUE(terminalGivenBack(t, user));
}

// The terminal's output stopped from outside (a frozen emulator, a pane
// nobody reads, an ssh channel that no longer drains), and a digit typed,
// whose echo cannot go out: a signal that ends the program still ends it
// within a second, by that signal, with the user's modes given back at
// once. What could not go out is dropped.
TEST(OutputStopped, AnEndingSignalEndsTheProgramWithinASecond)
{
    struct Case {
        const char* name;
        std::function<void(PtyTerminal&)> send;
        int signal;
    };
    const Case cases[] = {
        {"SIGTERM", [](PtyTerminal& t) { t.signal(SIGTERM); }, SIGTERM},
        {"SIGHUP", [](PtyTerminal& t) { t.signal(SIGHUP); }, SIGHUP},
        {"Ctrl-C typed", [](PtyTerminal& t) { t.sendBytes("\x03"); }, SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        ASSERT_TRUE(t.waitForIdle());
        t.setOutputFlow(false);
        t.type("1");
        ASSERT_TRUE(t.waitForIdle(ANSWER, t.pid())) << "the digit was not taken";
        const auto sent = Clock::now();
        c.send(t);
        const auto status = t.waitForExit(3000ms);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        EXPECT_TRUE(diedBy(status, c.signal));
        EXPECT_LT(took, 1000ms) << "held by the output that waits";
        EXPECT_EQ(termiosDifference(t.initialModes(), t.modes()), "");
        t.setOutputFlow(true);
    }
}

// Output stopped while keys are typed, then started again: the screen as it
// is then goes out, and the program goes on.
TEST(OutputStopped, StartedAgainTheScreenShowsWhatWasTyped)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    ASSERT_TRUE(t.waitForIdle());
    t.setOutputFlow(false);
    t.type("1");
    t.type("2");
    ASSERT_TRUE(t.waitForIdle(ANSWER, t.pid())) << "the keys were not taken";
    EXPECT_EQ(t.row(10), fullRow("")) << "the echo went out while the output was stopped";
    t.setOutputFlow(true);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 12")) && t.waitForCursor(10, 4)) << t.screen();
    t.type("3");
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 123"))) << t.screen();
    EXPECT_EQ(t.bells(), 0);
}

// Sends Ctrl-L `times` times, each once the program has read the one
// before, without reading the program's output meanwhile: each is a
// take-back and a repaint of its own. False when the program stops reading.
bool ctrlLOneAtATime(PtyTerminal& t, int times)
{
    for (int i = 0; i < times; ++i) {
        t.sendBytes("\x0c");
        const auto end = Clock::now() + ANSWER;
        while (t.inputWaiting()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    return true;
}

// While the terminal takes no output, Ctrl-L after Ctrl-L takes the terminal
// back each time: what waits stays one take-back and one screen, not a log
// of them, and once output goes again the screen is right.
TEST(OutputStopped, WhatWaitsIsOneScreenNotALog)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("12");
    ASSERT_TRUE(t.waitForCursor(10, 4) && t.waitForIdle()) << t.screen();
    t.setOutputFlow(false);
    ASSERT_TRUE(ctrlLOneAtATime(t, 300)) << "the program stopped reading";
    const std::size_t from = t.output().size();
    t.setOutputFlow(true);
    ASSERT_TRUE(t.waitForRow(10, fullRow(" 12")) && t.waitForIdle()) << t.screen();
    EXPECT_LT(t.output().size() - from, 1000u) << "bytes sent once the output went again";
    EXPECT_EQ(t.row(7), fullRow(HEADS)) << t.screen();
}

// A terminal whose reader no longer reads (its buffer full of repaints):
// leaving still gives it the undos, what it held unread of an old screen
// discarded to make room, so that it is not left on the program's screen.
TEST(OutputNotRead, LeavingStillUndoesTheProgramsScreen)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    ASSERT_TRUE(t.waitForIdle());
    ASSERT_TRUE(ctrlLOneAtATime(t, 1000)) << "the program stopped reading";
    t.signal(SIGTERM);
    // Still unread until the program has gone.
    const auto end = Clock::now() + ANSWER;
    while (!processEnded(t.pid()) && Clock::now() < end) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(diedBy(t.waitForExit(3000ms), SIGTERM));
    EXPECT_TRUE(terminalGivenBack(t));
    EXPECT_EQ(occurrences(t.screen(), HEADS), 1) << "the table left behind" << t.screen();
}

}  // namespace
