#pragma once

#include <signal.h>

#include <csignal>

// The signal handlers and the flags they set: nothing else happens in a
// handler. Reached only through the signal policy (signal_policy.h) and its
// stop window (stop_window.h), which install the handlers and read the
// flags in the main flow, where the signals are blocked.
//
// | handler                 | for                   | sets                                |
// |-------------------------|-----------------------|-------------------------------------|
// | recordSignal            | the terminating ones  | the signal caught                   |
// | recordResize            | WINCH                 | resized                             |
// | recordJobControl        | TSTP, CONT            | the job request: the later of the   |
// |                         |                       | two; a continue counted             |
// | recordStopFromElsewhere | TSTP in a held window | the same, but not for the window's  |
// |                         |                       | own TSTP (the stop being made)      |
//
// Any of them, run while a stop window is open, holds the stop: the
// window's signal no longer stops the process (see stop_window.h).
namespace signal_flags {

enum class JobFlag : std::sig_atomic_t { None, Stop, Continued };

extern "C" void recordSignal(int signal);
extern "C" void recordResize(int signal);
extern "C" void recordJobControl(int signal);
extern "C" void recordStopFromElsewhere(int signal, siginfo_t* info, void* context);

void clear();
// The terminating signal caught and not yet acted on, or 0.
int caught();
bool resizedSinceAsked();  // answers once
bool jobRequested();
JobFlag takeJobRequest();
// How many continues the handlers have seen.
std::sig_atomic_t continues();
// While a stop window for `signal` is open: a handler that runs installs
// `held` for it (sigaction is async-signal-safe).
void openWindow(int signal, const struct sigaction& held);
void closeWindow();

}  // namespace signal_flags
