#include "console/terminal/signal_policy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

// The signal caught and not yet acted on, or 0. Set only by the handler.
volatile std::sig_atomic_t pendingSignal = 0;
// Whether a SignalPolicy holds the signals.
bool policyActive = false;

// Job control asked for and not yet acted on: STOP_REQUESTED or CONTINUED,
// whichever came last, as the kernel itself lets the later of a stop and a
// continue undo the earlier. Set only by the handler; read through
// SignalPolicy in the main flow, where both signals are blocked.
volatile std::sig_atomic_t pendingJobControl = 0;
// The terminal's size changed and the screen has not yet been shown anew.
volatile std::sig_atomic_t pendingResize = 0;
// How many continues the handler has seen: a stop window was continued
// when this changed while it was open.
volatile std::sig_atomic_t continues = 0;
// The signal an open stop window lets stop the process, or 0; and what it
// becomes once a signal is handled in the window (see holdTheStop).
volatile std::sig_atomic_t windowSignal = 0;
struct sigaction heldStopAction {};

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
constexpr std::sig_atomic_t STOP_REQUESTED = 1;
constexpr std::sig_atomic_t CONTINUED = 2;
// A fault: nothing can go on, but the terminal can still be given back.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
// Room for the crash handler to run on when the fault is a stack overflow.
constexpr std::size_t CRASH_STACK_SIZE = 64 * 1024;

std::vector<int> caughtSignals()
{
    std::vector<int> signals(std::begin(TERMINATING_SIGNALS), std::end(TERMINATING_SIGNALS));
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

// What the crash handler writes and sets. A handler can reach only static
// storage, so this is kept here, filled once the terminal is taken over.
struct CrashReset {
    char bytes[256];
    std::size_t length;
    termios modes;
    struct sigaction before[NSIG];  // the actions there before, to hand the signal on to
    volatile std::sig_atomic_t armed;
};
CrashReset crashReset{};

// A signal handled while a stop window is open is to be seen to before
// the process stops: the window's signal no longer stops it (sigaction is
// async-signal-safe). Otherwise a signal that came just before the stop
// would wait, unseen, for a continue that may never come.
void holdTheStop()
{
    if (const int signal = windowSignal) {
        windowSignal = 0;
        sigaction(signal, &heldStopAction, nullptr);
    }
}

extern "C" void recordSignal(int signal)
{
    pendingSignal = signal;
    holdTheStop();
}

extern "C" void recordResize(int)
{
    pendingResize = 1;
}

// Runs with the other job-control signal blocked, so the two never race.
extern "C" void recordJobControl(int signal)
{
    pendingJobControl = signal == SIGTSTP ? STOP_REQUESTED : CONTINUED;
    if (signal == SIGCONT) continues = continues + 1;
    holdTheStop();
}

// SIGTSTP once a stop window is held: a request again, as at any other
// time, except the one the window's own step sends, which is the stop
// being made, not a new one (it would outlast a continue that came first).
extern "C" void recordStopFromElsewhere(int signal, siginfo_t* info, void*)
{
    if (info != nullptr && (info->si_code == SI_USER || info->si_code == SI_TKILL) && info->si_pid == getpid())
        return;
    recordJobControl(signal);
}

// Gives the terminal back, then hands the signal to the action that was
// there before: a sanitizer's handler, called as the kernel would, so that
// its report of the fault is not lost; or the default, by raising it again
// (the signal is not blocked here: SA_NODEFER), which ends the process.
extern "C" void resetTerminalAndHandOn(int signal, siginfo_t* info, void* context)
{
    if (crashReset.armed) {
        crashReset.armed = 0;
        const ssize_t written = write(STDOUT_FILENO, crashReset.bytes, crashReset.length);
        static_cast<void>(written);
        tcsetattr(STDIN_FILENO, TCSANOW, &crashReset.modes);
    }
    const struct sigaction& before = crashReset.before[signal];
    sigaction(signal, &before, nullptr);
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    } else {
        raise(signal);
    }
}

// `signal` with its default action for as long as this lives.
class DefaultAction {
public:
    explicit DefaultAction(int signal) : signal_(signal)
    {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(signal_, &byDefault, &saved_);
    }
    ~DefaultAction() { sigaction(signal_, &saved_, nullptr); }
    DefaultAction(const DefaultAction&) = delete;
    DefaultAction& operator=(const DefaultAction&) = delete;

private:
    int signal_;
    struct sigaction saved_ {};
};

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

// Installs `action` for each signal not ignored at start (nohup).
void install(Signals signals, const Actions& startActions, const struct sigaction& action)
{
    for (const int s : signals)
        if (startActions[s].sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
}

// An action that runs `handler`, with `blocked` held off while it runs.
struct sigaction actionOf(void (*handler)(int), int flags, Signals blocked = {})
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    addAll(action.sa_mask, blocked);
    action.sa_flags = flags;
    return action;
}

}  // namespace

SignalPolicy::SignalPolicy() : caught_(caughtSignals())
{
    if (policyActive) throw std::logic_error("the signals are held by another SignalPolicy already");
    policyActive = true;
    pendingSignal = 0;
    pendingJobControl = 0;
    pendingResize = 0;
    saveActions(caught_, startActions_);
    saveActions(RESIZE_SIGNALS, startActions_);
    saveActions(JOB_CONTROL_SIGNALS, startActions_);
    saveActions(CRASH_SIGNALS, startActions_);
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
    // Before curses starts: it installs its own TSTP and WINCH handlers only
    // where it finds the default.
    install(JOB_CONTROL_SIGNALS, startActions_, actionOf(recordJobControl, 0, JOB_CONTROL_SIGNALS));
    install(RESIZE_SIGNALS, startActions_, actionOf(recordResize, 0));
}

SignalPolicy::~SignalPolicy()
{
    release();
}

void SignalPolicy::armCrashReset(std::string_view resetBytes, const termios& shellModes)
{
    crashReset.armed = 0;  // a crash while this is written resets nothing half-written
    crashReset.length = std::min(resetBytes.size(), sizeof crashReset.bytes);
    std::memcpy(crashReset.bytes, resetBytes.data(), crashReset.length);
    crashReset.modes = shellModes;
    crashReset.armed = !released_;
}

void SignalPolicy::takeOver()
{
    for (const int s : CRASH_SIGNALS) crashReset.before[s] = startActions_[s];
    crashStack_.resize(CRASH_STACK_SIZE);
    stack_t stack{};
    stack.ss_sp = crashStack_.data();
    stack.ss_size = crashStack_.size();
    sigaltstack(&stack, &startStack_);
    // No SA_RESTART: the key wait comes back at once.
    install(caught_, startActions_, actionOf(recordSignal, 0));
    struct sigaction crash {};
    crash.sa_sigaction = resetTerminalAndHandOn;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    install(CRASH_SIGNALS, startActions_, crash);
}

void SignalPolicy::release() noexcept
{
    if (released_) return;
    released_ = true;
    policyActive = false;
    crashReset.armed = 0;
    restoreActions(CRASH_SIGNALS, startActions_);
    restoreActions(RESIZE_SIGNALS, startActions_);
    restoreActions(JOB_CONTROL_SIGNALS, startActions_);
    restoreActions(caught_, startActions_);
    if (!crashStack_.empty()) sigaltstack(&startStack_, nullptr);
    sigprocmask(SIG_SETMASK, &startMask_, nullptr);  // a signal pending now meets its own action
}

int SignalPolicy::caught() const
{
    return pendingSignal;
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
    const bool resized = pendingResize != 0;
    pendingResize = 0;
    return resized;
}

bool SignalPolicy::jobRequested() const
{
    return pendingJobControl != 0;
}

JobRequest SignalPolicy::takeJobRequest()
{
    takePending();
    const std::sig_atomic_t request = pendingJobControl;
    pendingJobControl = 0;
    return request == STOP_REQUESTED ? JobRequest::Stop
           : request == CONTINUED    ? JobRequest::Continued
                                     : JobRequest::None;
}

bool SignalPolicy::stopWindow(int signal, const std::function<void()>& step)
{
    // A stop pending as the window opens stops the process at once; once
    // it is continued, the window is held, and the step stops it no more.
    const DefaultAction byDefault(signal);
    if (signal == SIGTSTP) {
        heldStopAction = actionOf(nullptr, SA_SIGINFO, JOB_CONTROL_SIGNALS);
        heldStopAction.sa_sigaction = recordStopFromElsewhere;
    } else {
        heldStopAction = actionOf(SIG_IGN, 0);
    }
    // The key wait's mask less the window's signal: SIGTTOU let through
    // even where the program was started with it blocked, which would let
    // a background job set the modes without stopping it, and spin.
    sigset_t windowMask = waitMask_;
    sigdelset(&windowMask, signal);
    const std::sig_atomic_t continuesBefore = continues;
    windowSignal = signal;
    sigset_t mask;
    sigprocmask(SIG_SETMASK, &windowMask, &mask);
    step();
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    windowSignal = 0;
    return continues != continuesBefore;
}

int SignalPolicy::pendingCaught() const
{
    if (pendingSignal != 0) return pendingSignal;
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
