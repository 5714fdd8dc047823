#include "console/process/signal_policy.h"

#include <unistd.h>

#include <csignal>
#include <iterator>
#include <span>
#include <stdexcept>

#include "console/process/signal_flags.h"

namespace {

// Whether a SignalPolicy holds the signals.
bool policyActive = false;

// Signals whose default action ends the process: caught, acted on in the
// main flow, then re-raised. The real-time signals join them at run time.
constexpr int TERMINATING_SIGNALS[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// A resize, answered in the main flow; blocked like the caught ones outside
// the wait.
constexpr int RESIZE_SIGNALS[] = {SIGWINCH};
// Job control, answered in the main flow; blocked likewise.
constexpr int JOB_CONTROL_SIGNALS[] = {SIGTSTP, SIGCONT};

std::vector<int> caughtSignals()
{
    std::vector<int> signals(std::begin(TERMINATING_SIGNALS), std::end(TERMINATING_SIGNALS));
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

using Signals = std::span<const int>;
using Actions = struct sigaction[NSIG];

void addAll(sigset_t& set, Signals signals)
{
    for (const int s : signals) sigaddset(&set, s);
}

void removeAll(sigset_t& set, Signals signals)
{
    for (const int s : signals) sigdelset(&set, s);
}

void saveActions(Signals signals, Actions& actions)
{
    for (const int s : signals) sigaction(s, nullptr, &actions[s]);
}

void restoreActions(Signals signals, const Actions& actions)
{
    for (const int s : signals) sigaction(s, &actions[s], nullptr);
}

// Installs a handler for each signal not ignored at start (nohup), with
// `blocked` held off while it runs.
void install(Signals signals, const Actions& startActions, void (*handler)(int), Signals blocked = {})
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    addAll(action.sa_mask, blocked);
    action.sa_flags = 0;  // no SA_RESTART: the key wait comes back at once
    for (const int s : signals)
        if (startActions[s].sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
}

}  // namespace

SignalPolicy::SignalPolicy() : caught_(caughtSignals())
{
    if (policyActive) throw std::logic_error("the signals are held by another SignalPolicy already");
    policyActive = true;
    signal_flags::clear();
    saveActions(caught_, startActions_);
    saveActions(RESIZE_SIGNALS, startActions_);
    saveActions(JOB_CONTROL_SIGNALS, startActions_);
    saveActions(CrashReset::SIGNALS, startActions_);
    sigemptyset(&handled_);
    addAll(handled_, caught_);
    addAll(handled_, RESIZE_SIGNALS);
    addAll(handled_, JOB_CONTROL_SIGNALS);
    sigset_t blocked = handled_;
    // A read from the background then fails instead of stopping the process
    // in the read, where a signal sent to end it would wait, held off, for a
    // continue that only brings it back into the same read. Job control
    // sees that it is in the background and waits for the foreground.
    sigaddset(&blocked, SIGTTIN);
    sigprocmask(SIG_BLOCK, &blocked, &startMask_);
    waitMask_ = startMask_;
    removeAll(waitMask_, caught_);
    removeAll(waitMask_, RESIZE_SIGNALS);
    removeAll(waitMask_, JOB_CONTROL_SIGNALS);
    sigaddset(&waitMask_, SIGTTIN);
    install(JOB_CONTROL_SIGNALS, startActions_, signal_flags::recordJobControl, JOB_CONTROL_SIGNALS);
    install(RESIZE_SIGNALS, startActions_, signal_flags::recordResize);
}

SignalPolicy::~SignalPolicy()
{
    release();
}

void SignalPolicy::armCrashReset(const CrashReset::GiveBack& giveBack)
{
    if (!released_) CrashReset::arm(giveBack);
}

void SignalPolicy::takeOver()
{
    install(caught_, startActions_, signal_flags::recordSignal);
    crashReset_.emplace(startActions_);
}

void SignalPolicy::release() noexcept
{
    if (released_) return;
    released_ = true;
    policyActive = false;
    CrashReset::disarm();
    crashReset_.reset();
    restoreActions(RESIZE_SIGNALS, startActions_);
    restoreActions(JOB_CONTROL_SIGNALS, startActions_);
    restoreActions(caught_, startActions_);
    sigprocmask(SIG_SETMASK, &startMask_, nullptr);  // a signal pending now meets its own action
}

int SignalPolicy::caught() const
{
    return signal_flags::caught();
}

void SignalPolicy::takePending()
{
    sigset_t pending;
    sigpending(&pending);
    sigset_t handledPending;
    sigandset(&handledPending, &pending, &handled_);
    if (sigisemptyset(&handledPending)) return;
    // The kernel hands what is pending to the handlers as the mask opens.
    sigset_t mask;
    sigprocmask(SIG_SETMASK, &waitMask_, &mask);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

bool SignalPolicy::takeResized()
{
    return signal_flags::resizedSinceAsked();
}

bool SignalPolicy::jobRequested() const
{
    return signal_flags::jobRequested();
}

JobRequest SignalPolicy::takeJobRequest()
{
    takePending();
    switch (signal_flags::takeJobRequest()) {
    case signal_flags::JobFlag::Stop:
        return JobRequest::Stop;
    case signal_flags::JobFlag::Continued:
        return JobRequest::Continued;
    case signal_flags::JobFlag::None:
        break;
    }
    return JobRequest::None;
}

int SignalPolicy::pendingCaught() const
{
    if (const int signal = signal_flags::caught()) return signal;
    sigset_t pending;
    sigpending(&pending);
    for (const int s : caught_)
        if (sigismember(&pending, s) == 1 && startActions_[s].sa_handler != SIG_IGN) return s;
    return 0;
}

int endBySignal(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    return 128 + signal;
}
