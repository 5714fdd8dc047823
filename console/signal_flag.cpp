/*
 * Records a terminating signal as a number for the main flow to act on, and can later end the
 * process by that same signal.
 */
#include "console/signal_flag.h"

#include <signal.h>

volatile std::sig_atomic_t pendingSignal = 0;

namespace {

constexpr int TERMINATING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void recordSignal(int signal)
{
    // Only a store, as a handler may do little more; a later signal overwrites an earlier one.
    pendingSignal = signal;
}

}  // namespace

sigset_t terminatingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : TERMINATING_SIGNALS) sigaddset(&set, signal);
    return set;
}

void catchTerminatingSignals()
{
    struct sigaction action {};
    action.sa_handler = recordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the key wait comes back at once
    for (const int signal : TERMINATING_SIGNALS) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

int endBySignal(int signal)
{
    // The default comes back before the unblocking, or a pending signal would run the handler
    // instead.
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    // SIGTERM, 15, gives 143.
    return 128 + signal;
}
