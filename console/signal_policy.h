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
// | INT TERM HUP QUIT USR1 USR2 ALRM PIPE     | caught into a flag; the           |
// | VTALRM PROF XCPU XFSZ IO PWR SYS STKFLT   | key wait unwinds, the terminal is |
// | and the real-time signals                 | given back, then the program ends |
// |                                           | by that same signal               |
// | any of those ignored at start (nohup)     | stays ignored                     |
// | WINCH                                     | curses' own handler: resize       |
// | TSTP (Ctrl-Z)                             | caught; the key wait gives the    |
// |                                           | terminal back, stops, and takes   |
// |                                           | it again once in the foreground   |
// | CONT (after kill -STOP, say)              | caught; the terminal's modes and  |
// |                                           | the screen are put right again    |
// | TTIN                                      | blocked: a read from the          |
// |                                           | background fails, and the key     |
// |                                           | source waits for the foreground   |
// | SEGV BUS FPE ILL ABRT TRAP                | the terminal's modes and screen   |
// |                                           | reset by async-signal-safe calls  |
// |                                           | (on a stack of its own), then the |
// |                                           | action there before (a            |
// |                                           | sanitizer's, or the default)      |
//
// The caught signals, WINCH, TSTP and CONT are blocked everywhere but inside the
// key wait, which lets them through atomically (ppoll's mask), so that one
// arriving just before the wait still wakes it. Giving the terminal back
// puts every handler back as it was at start before the start mask comes
// back, so a signal pending then ends the program instead of vanishing; the
// menu program started next inherits the mask and the ignored signals the
// program was given.

// The handlers only set flags, which live in this unit and are reached only
// through the one SignalPolicy there can be at a time.
class SignalPolicy {
public:
    // Blocks the caught signals, WINCH, TSTP and CONT at once, remembering
    // the mask and the actions the program was started with, and catches
    // TSTP and CONT before curses can take them. Throws std::logic_error
    // while another SignalPolicy holds the signals: two would share one set
    // of flags and handlers.
    SignalPolicy();
    // Gives everything back as it was at start (see release()).
    ~SignalPolicy();
    SignalPolicy(const SignalPolicy&) = delete;
    SignalPolicy& operator=(const SignalPolicy&) = delete;

    // Takes the signals over once curses has set up its own handlers.
    void takeOver();
    // What the crash handler gives back: `resetBytes` undo the terminal's
    // screen modes, and `shellModes` are the terminal's modes as found. Set
    // again whenever the program makes another change.
    void armCrashReset(std::string_view resetBytes, const termios& shellModes);

    // The mask to sleep with: the start mask less every signal of the
    // table, so that one a parent had blocked still reaches the program.
    const sigset_t* waitMask() const { return &waitMask_; }

    // The actions as at start, then the mask as at start. Idempotent.
    void release() noexcept;

    // The terminating signal caught and not yet acted on, or 0.
    int caught() const;
    // Ctrl-Z was pressed, or the process was continued after a stop; each
    // answers once.
    bool stopRequested();
    bool continued();
    // Stops the process as `signal` (TSTP, or TTOU for a background job that
    // must not touch the terminal) would; returns once it is continued, true,
    // or at once, false, when the kernel discarded the stop (an orphaned
    // process group: no shell is left to continue it).
    bool stop(int signal);
    // In the background: stopped, as a background job that sets the
    // terminal's modes is, until the shell brings the job to the
    // foreground; the kernel decides that together with the shell's fg, so
    // none is lost. Returns false at once when the kernel refuses instead
    // (an orphaned job: no shell is left to bring it back); true otherwise.
    bool waitForTheForeground();
    // A caught signal not yet acted on: caught(), or one that came while
    // the program could not take it (it was stopped, held off); or 0.
    int pendingCaught() const;

private:
    bool discardStopRequests();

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
