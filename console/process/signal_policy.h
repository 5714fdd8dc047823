#pragma once

#include <signal.h>
#include <termios.h>

#include <optional>
#include <string_view>
#include <vector>

#include "console/process/crash_reset.h"

// process/ owns the process: what it does with each signal (this file), the
// handlers and their flags, the stop window, the crash reset, the process
// group, job control, a typed signal character answered, the hand-over to
// another program. It includes input/ (a typed signal's event), nothing of
// the terminal's owner: job control lends the terminal through an interface
// of its own (job_control.h), and the crash reset is told what to give back.

// What the program does with each signal while it holds the terminal, and
// the masks it holds them with:
//
// | signal                                    | what happens                      |
// |-------------------------------------------|-----------------------------------|
// | INT TERM HUP QUIT USR1 USR2 ALRM PIPE     | caught into a flag; the           |
// | VTALRM PROF XCPU XFSZ IO PWR SYS STKFLT   | key wait unwinds, the terminal is |
// | and the real-time signals                 | given back, then the program ends |
// |                                           | by that same signal               |
// | any of those ignored at start (nohup)     | stays ignored                     |
// | WINCH                                     | caught into a flag: the screen is |
// |                                           | shown anew at the terminal's size |
// | TSTP (Ctrl-Z), CONT                       | caught into one flag, the later   |
// |                                           | of the two; job control answers   |
// |                                           | it (job_control.h)                |
// | TSTP, TTOU inside a stop window           | stop_window.h                     |
// | TTIN                                      | blocked: a read from the          |
// |                                           | background fails, and job control |
// |                                           | waits for the foreground          |
// | SEGV BUS FPE ILL ABRT TRAP                | crash_reset.h                     |
//
// The caught signals, WINCH, TSTP and CONT are blocked everywhere but inside
// the key wait, which lets them through atomically (ppoll's mask), so that
// one arriving just before the wait still wakes it, and whenever the
// console's loop takes what is pending (takePending), so that one arriving
// while input streams in is not held back. Giving the terminal back puts
// every handler back as it was at start before the start mask comes back,
// so a signal pending then ends the program instead of vanishing; the menu
// program started next inherits the mask and the ignored signals the
// program was given.
//
// The handlers only set flags (signal_flags.h), reached only through the
// one SignalPolicy there can be at a time.

// What job control has been asked for: nothing, a stop (Ctrl-Z), or a
// continue (after a stop from outside, or fg).
enum class JobRequest { None, Stop, Continued };

class SignalPolicy {
public:
    // Blocks the caught signals, WINCH, TSTP and CONT at once, remembering
    // the mask and the actions the program was started with, and catches
    // WINCH, TSTP and CONT. Throws std::logic_error
    // while another SignalPolicy holds the signals: two would share one set
    // of flags and handlers.
    SignalPolicy();
    // Gives everything back as it was at start (see release()).
    ~SignalPolicy();
    SignalPolicy(const SignalPolicy&) = delete;
    SignalPolicy& operator=(const SignalPolicy&) = delete;

    // Takes the signals over once the terminal is the program's: the
    // terminating ones caught, the crash reset installed.
    void takeOver();
    // What the crash reset gives back (crash_reset.h); nothing once released.
    void armCrashReset(const CrashReset::GiveBack& giveBack);

    // The mask to sleep with: the start mask less every signal of the
    // table, so that one a parent had blocked still reaches the program.
    const sigset_t& waitMask() const { return waitMask_; }

    // The actions as at start, then the mask as at start. Idempotent.
    void release() noexcept;

    // The terminating signal caught and not yet acted on, or 0.
    int caught() const;
    // A caught signal not yet acted on: caught(), or one held off by the
    // mask since (the process was stopped, or busy); or 0.
    int pendingCaught() const;
    // Lets every signal of the table that is pending, held off by the
    // mask, reach its handler now.
    void takePending();

    // The terminal's size has changed since last asked; answers once.
    bool takeResized();

    // Ctrl-Z (TSTP) or a continue has come and is not yet answered.
    bool jobRequested() const;
    // The later of the two, answered once; what is pending is taken first.
    JobRequest takeJobRequest();

private:
    std::vector<int> caught_;                 // caught into the flag
    struct sigaction startActions_[NSIG] {};  // by signal number
    std::optional<CrashReset> crashReset_;
    sigset_t handled_{};  // the caught signals, WINCH, TSTP and CONT
    sigset_t startMask_{};
    sigset_t waitMask_{};
    bool released_ = false;
};

// Ends the process by `signal` with its default action; returns the shell's
// status for it in case the signal does not end the process.
int endBySignal(int signal);
