#include "console/process/stop_window.h"

#include "console/process/signal_flags.h"

namespace {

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

// What the window's signal becomes once the stop is held.
struct sigaction heldAction(int signal)
{
    struct sigaction held {};
    sigemptyset(&held.sa_mask);
    if (signal == SIGTSTP) {
        sigaddset(&held.sa_mask, SIGTSTP);
        sigaddset(&held.sa_mask, SIGCONT);
        held.sa_flags = SA_SIGINFO;
        held.sa_sigaction = signal_flags::recordStopFromElsewhere;
    } else {
        held.sa_handler = SIG_IGN;
    }
    return held;
}

}  // namespace

bool stopWindow(int signal, const sigset_t& waitMask, const std::function<void()>& step)
{
    // A stop pending as the window opens stops the process at once; once
    // it is continued, the window is held, and the step stops it no more.
    const DefaultAction byDefault(signal);
    sigset_t windowMask = waitMask;
    sigdelset(&windowMask, signal);
    const std::sig_atomic_t continuesBefore = signal_flags::continues();
    signal_flags::openWindow(signal, heldAction(signal));
    sigset_t mask;
    sigprocmask(SIG_SETMASK, &windowMask, &mask);
    step();
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    signal_flags::closeWindow();
    return signal_flags::continues() != continuesBefore;
}
