#include "console/process/crash_reset.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

// Room for the handler to run on when the fault is a stack overflow.
constexpr std::size_t STACK_SIZE = 64 * 1024;

// What the handler writes and sets, and where it hands the signal on.
struct Reset {
    char bytes[256];
    std::size_t length;
    termios userModes;
    termios programModes;
    int descriptor;
    bool ownDescriptor;
    termios (*merged)(const termios&, const termios&, const termios&) noexcept;
    struct sigaction before[NSIG];
    volatile std::sig_atomic_t armed;
};
Reset reset{};

// Gives the terminal back, then hands the signal to the action that was
// there before: a sanitizer's handler, called as the kernel would, so that
// its report of the fault is not lost; or the default, by raising it again
// (the signal is not blocked here: SA_NODEFER), which ends the process.
extern "C" void resetTerminalAndHandOn(int signal, siginfo_t* info, void* context)
{
    if (reset.armed) {
        reset.armed = 0;
        // Held off, SIGTTOU cannot stop the process here in the background.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigset_t mask;
        sigprocmask(SIG_BLOCK, &ttou, &mask);
        // Once, and only where it cannot wait: a descriptor shared with the
        // shell blocks, so it is written only where poll finds room.
        pollfd room{reset.descriptor, POLLOUT, 0};
        if (reset.ownDescriptor || (poll(&room, 1, 0) > 0 && (room.revents & POLLOUT) != 0)) {
            const ssize_t written = write(reset.descriptor, reset.bytes, reset.length);
            static_cast<void>(written);
        }
        // In the background the modes are the shell's, and stay so.
        const pid_t foreground = tcgetpgrp(STDIN_FILENO);
        if (foreground <= 0 || foreground == getpgrp()) {
            termios found{};
            const termios modes = reset.merged != nullptr && tcgetattr(STDIN_FILENO, &found) == 0
                                      ? reset.merged(reset.userModes, reset.programModes, found)
                                      : reset.userModes;
            tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        }
        sigprocmask(SIG_SETMASK, &mask, nullptr);
    }
    const struct sigaction& before = reset.before[signal];
    sigaction(signal, &before, nullptr);
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    } else {
        raise(signal);
    }
}

sigset_t crashSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : CrashReset::SIGNALS) sigaddset(&set, s);
    return set;
}

}  // namespace

CrashReset::CrashReset(const struct sigaction (&before)[NSIG])
    : stack_(std::make_unique_for_overwrite<char[]>(STACK_SIZE))
{
    for (const int s : SIGNALS) reset.before[s] = before[s];
    stack_t stack{};
    stack.ss_sp = stack_.get();
    stack.ss_size = STACK_SIZE;
    sigaltstack(&stack, &startStack_);
    struct sigaction crash {};
    crash.sa_sigaction = resetTerminalAndHandOn;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (const int s : SIGNALS)
        if (before[s].sa_handler != SIG_IGN) sigaction(s, &crash, nullptr);
}

CrashReset::~CrashReset()
{
    disarm();
    for (const int s : SIGNALS) sigaction(s, &reset.before[s], nullptr);
    sigaltstack(&startStack_, nullptr);
}

void CrashReset::arm(const GiveBack& giveBack)
{
    const sigset_t crash = crashSignals();
    sigset_t mask;
    sigprocmask(SIG_BLOCK, &crash, &mask);
    reset.length = std::min(giveBack.undoBytes.size(), sizeof reset.bytes);
    std::memcpy(reset.bytes, giveBack.undoBytes.data(), reset.length);
    reset.userModes = giveBack.userModes;
    reset.programModes = giveBack.programModes;
    reset.descriptor = giveBack.descriptor;
    reset.ownDescriptor = giveBack.ownDescriptor;
    reset.merged = giveBack.merged;
    reset.armed = 1;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void CrashReset::disarm()
{
    reset.armed = 0;
}
