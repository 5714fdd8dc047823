#include "console/process/signal_flags.h"

#include <unistd.h>

namespace signal_flags {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t jobRequest = 0;  // a JobFlag
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continuesSeen = 0;
// The signal an open stop window lets stop the process, or 0, and what it
// becomes once a signal is handled in the window.
volatile std::sig_atomic_t windowSignal = 0;
struct sigaction heldStop {};

// A signal handled while a stop window is open is to be seen to before
// the process stops: otherwise one that came just before the stop would
// wait, unseen, for a continue that may never come.
void holdTheStop()
{
    if (const int signal = windowSignal) {
        windowSignal = 0;
        sigaction(signal, &heldStop, nullptr);
    }
}

}  // namespace

extern "C" void recordSignal(int signal)
{
    caughtSignal = signal;
    holdTheStop();
}

extern "C" void recordResize(int)
{
    resized = 1;
}

// Runs with the other job-control signal blocked, so the two never race;
// the later counts, as the kernel itself lets a continue undo a stop.
extern "C" void recordJobControl(int signal)
{
    jobRequest = static_cast<std::sig_atomic_t>(signal == SIGTSTP ? JobFlag::Stop : JobFlag::Continued);
    if (signal == SIGCONT) continuesSeen = continuesSeen + 1;
    holdTheStop();
}

// The window's own step sends TSTP to make the stop, not to ask for a new
// one (it would outlast a continue that came first).
extern "C" void recordStopFromElsewhere(int signal, siginfo_t* info, void*)
{
    if (info != nullptr && (info->si_code == SI_USER || info->si_code == SI_TKILL) &&
        info->si_pid == getpid())
        return;
    recordJobControl(signal);
}

void clear()
{
    caughtSignal = 0;
    jobRequest = 0;
    resized = 0;
}

int caught()
{
    return caughtSignal;
}

bool resizedSinceAsked()
{
    const bool was = resized != 0;
    resized = 0;
    return was;
}

bool jobRequested()
{
    return jobRequest != 0;
}

JobFlag takeJobRequest()
{
    const auto request = static_cast<JobFlag>(jobRequest);
    jobRequest = 0;
    return request;
}

std::sig_atomic_t continues()
{
    return continuesSeen;
}

void openWindow(int signal, const struct sigaction& held)
{
    heldStop = held;
    windowSignal = signal;
}

void closeWindow()
{
    windowSignal = 0;
}

}  // namespace signal_flags
