#pragma once

#include <signal.h>
#include <termios.h>

#include <csignal>
#include <string_view>
#include <vector>

// What the program does with each signal while it holds the terminal:
//
// | signal                                    | what happens                      |
// |-------------------------------------------|-----------------------------------|
// | INT TERM HUP QUIT USR1 USR2 ALRM PIPE     | caught into pendingSignal; the    |
// | VTALRM PROF XCPU XFSZ IO PWR SYS STKFLT   | key wait unwinds, the terminal is |
// | and the real-time signals                 | given back, then the program ends |
// |                                           | by that same signal               |
// | any of those ignored at start (nohup)     | stays ignored                     |
// | WINCH, TSTP                               | curses' own handlers: resize,     |
// |                                           | suspend with the terminal given   |
// |                                           | back                              |
// | SEGV BUS FPE ILL ABRT TRAP                | the terminal's modes and screen   |
// |                                           | reset by async-signal-safe calls  |
// |                                           | (on a stack of its own), then the |
// |                                           | default action                    |
//
// The caught signals, WINCH and TSTP are blocked everywhere but inside the
// key wait, which lets them through atomically (ppoll's mask), so that one
// arriving just before the wait still wakes it. Giving the terminal back
// puts every handler back as it was at start before the start mask comes
// back, so a signal pending then ends the program instead of vanishing; the
// menu program started next inherits the mask and the ignored signals the
// program was given.

// The signal caught and not yet acted on, or 0. Set only by the handler;
// the key wait reads it and unwinds.
extern volatile std::sig_atomic_t pendingSignal;

class SignalPolicy {
public:
    // Blocks the caught signals, WINCH and TSTP at once, remembering the
    // mask and the actions the program was started with.
    SignalPolicy();
    // Gives everything back as it was at start (see release()).
    ~SignalPolicy();
    SignalPolicy(const SignalPolicy&) = delete;
    SignalPolicy& operator=(const SignalPolicy&) = delete;

    // Takes the signals over once curses has set up its own handlers.
    // `resetBytes` undoes the terminal's screen modes, and `shellModes` are
    // the terminal's modes as found: both are kept for a crash.
    void takeOver(std::string_view resetBytes, const termios& shellModes);

    // The mask to sleep with: the start mask less every signal of the
    // table, so that one a parent had blocked still reaches the program.
    const sigset_t* waitMask() const { return &waitMask_; }

    // The actions as at start, then the mask as at start. Idempotent.
    void release() noexcept;

private:
    std::vector<int> caught_;                 // caught into the flag
    struct sigaction startActions_[NSIG] {};  // by signal number
    std::vector<char> crashStack_;            // the crash handler's own stack
    stack_t startStack_{};
    sigset_t startMask_{};
    sigset_t waitMask_{};
    bool released_ = false;
};

// Ends the process by `signal` with its default action; returns the shell's
// status for it in case the signal does not end the process.
int endBySignal(int signal);
