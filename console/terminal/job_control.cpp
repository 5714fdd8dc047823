#include "console/terminal/job_control.h"

#include <signal.h>

#include "console/terminal/process_group.h"
#include "console/terminal/signal_policy.h"
#include "console/terminal/stop_window.h"
#include "console/terminal/terminal_state.h"

JobControl::JobControl(TerminalLoan& terminal, SignalPolicy& signals)
    : terminal_(terminal), signals_(signals)
{
}

bool JobControl::due(bool justRead) const
{
    return signals_.jobRequested() || (!justRead && inBackground());
}

StopResult JobControl::answer()
{
    bool givenBack = false;
    for (;;) {
        // The request first: taking it lets what is pending reach its handler.
        const JobRequest request = signals_.takeJobRequest();
        if (const int signal = signals_.pendingCaught()) return {StopOutcome::Ended, signal};
        if (inBackground()) {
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
