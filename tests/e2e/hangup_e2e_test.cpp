// The terminal going away ends the program at once, without a spin.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "testing/pty_terminal.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

TEST(Hangup, TheProgramEndsWhenItsTerminalGoesAway)
{
    struct Case {
        const char* name;
        bool atFooter;
        bool hangupIgnored;
    };
    const Case cases[] = {
        {"in an entry", false, false},
        {"at the footer", true, false},
        {"in an entry, hangup ignored", false, true},
        {"at the footer, hangup ignored", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        if (c.hangupIgnored) options.ignoredSignals = {SIGHUP};
        PtyTerminal t(options);
        ASSERT_TRUE(waitingAt(t, c.atFooter));
        const auto before = t.cpuTime();
        t.hangUp();
        const auto status = t.waitForExit(1000ms);
        ASSERT_TRUE(status) << "still running a second after the hangup";
        // The kernel wakes the reader before it sends SIGHUP, so without
        // the signal ignored either may end the program first.
        const bool byHangupSignal = WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP;
        const bool byLostTerminal = WIFEXITED(*status) && WEXITSTATUS(*status) == 1;
        EXPECT_TRUE(c.hangupIgnored ? byLostTerminal : byHangupSignal || byLostTerminal) << *status;
        EXPECT_LE((t.cpuTime() - before).count(), 50) << "spun on the dead terminal";
    }
}

}  // namespace
