#pragma once

#include <signal.h>

#include <csignal>

// The terminating signal caught and not yet acted on, or 0. Set only by the
// handler; the key wait reads it and unwinds.
extern volatile std::sig_atomic_t pendingSignal;

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT into pendingSignal.
void catchTerminatingSignals();

// Those four signals, as a set for blocking them outside the key wait.
sigset_t terminatingSignals();

// Ends the process by `signal` with its default action; returns the shell's
// status for it in case the signal does not end the process.
int endBySignal(int signal);
