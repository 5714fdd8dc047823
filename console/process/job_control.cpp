#include "console/process/job_control.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/process/process_group.h"
#include "console/process/signal_policy.h"
#include "console/process/stop_window.h"

namespace {

// What setting the terminal's modes as they are tells: in the foreground it
// changes nothing; in the background the kernel stops the process (SIGTTOU)
// until the shell brings it to the foreground, so that no fg is lost.
enum class ForegroundProbe {
    Foreground,   // done: the process has the terminal, or may write to it
    Interrupted,  // a signal came (a continue, say): to be asked again
    Refused,      // no shell can bring it back (orphaned), or the terminal has gone
};

ForegroundProbe probeForeground()
{
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return ForegroundProbe::Refused;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) return ForegroundProbe::Foreground;
    return errno == EINTR ? ForegroundProbe::Interrupted : ForegroundProbe::Refused;
}

}  // namespace

JobControl::JobControl(TerminalLoan& terminal, SignalPolicy& signals) : terminal_(terminal), signals_(signals)
{
}

bool JobControl::due(bool justRead) const
{
    return signals_.jobRequested() || (!justRead && terminal_.inBackground());
}

StopResult JobControl::answer()
{
    bool givenBack = false;
    for (;;) {
        // The request first: taking it lets what is pending reach its handler.
        const JobRequest request = signals_.takeJobRequest();
        if (const int signal = signals_.pendingCaught()) return {StopOutcome::Ended, signal};
        if (terminal_.inBackground()) {
            // The shell has the terminal: nothing is written until fg.
            if (!waitForTheForeground()) return {StopOutcome::TerminalGone};
            continue;
        }
        if (request != JobRequest::Stop) break;  // continued in the foreground, or brought there
        if (!givenBack) {
            if (processGroupOrphaned()) return {StopOutcome::NotStoppable};
            terminal_.lend();
            givenBack = true;
        }
        if (!stop() && signals_.pendingCaught() == 0) {
            terminal_.takeBack();
            return {StopOutcome::NotStopped};
        }
        // Continued: a signal, a Ctrl-Z since, or the background, first.
    }
    terminal_.takeBack();
    return {StopOutcome::Resumed};
}

bool JobControl::stop()
{
    // The whole group, as the terminal's own Ctrl-Z: a shell without job
    // control that runs the program stops with it, and its parent, a shell
    // with job control, sees the job stopped.
    return stopWindow(SIGTSTP, signals_.waitMask(), [] { kill(0, SIGTSTP); });
}

bool JobControl::waitForTheForeground()
{
    ForegroundProbe probe = ForegroundProbe::Interrupted;
    stopWindow(SIGTTOU, signals_.waitMask(), [&probe] { probe = probeForeground(); });
    return probe != ForegroundProbe::Refused;
}
