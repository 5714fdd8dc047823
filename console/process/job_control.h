#pragma once

// Job control: every way a stop goes (Ctrl-Z, a stop from outside, the
// background), answered in one place with one outcome.

class SignalPolicy;

// What a stop lends: the terminal, given back for the while and taken back
// whole after it, each in one call (its owner knows the steps and their
// order: modes, capabilities, the keys' signal characters, the screen).
class TerminalLoan {
public:
    virtual void lend() = 0;
    virtual void takeBack() = 0;
    // Another process group has the terminal: the shell, once the job was
    // put in the background.
    virtual bool inBackground() const = 0;

protected:
    ~TerminalLoan() = default;
};

// How answering job control went.
enum class StopOutcome {
    Resumed,       // in the foreground again, the terminal taken back
    NotStoppable,  // Ctrl-Z where nothing could resume the program: nothing was given
                   // back, the screen is as it was; one refused key
    NotStopped,    // the same, found only when the kernel discarded the stop: the
                   // terminal is taken back; refuse the key
    TerminalGone,  // in the background with no shell to bring it back (orphaned)
    Ended,         // a signal that ends the program came meanwhile
};

struct StopResult {
    StopOutcome outcome;
    int signal = 0;  // with Ended: the signal
};

// Job control, every step of it in one place:
//
// | what came                        | what answer() does                         |
// |----------------------------------|--------------------------------------------|
// | Ctrl-Z, in the foreground        | gives the terminal back, then stops the    |
// |                                  | program's group (TSTP), as the terminal's  |
// |                                  | own Ctrl-Z would; once continued, as below |
// | Ctrl-Z where nothing can resume  | nothing: NotStoppable, before the screen   |
// |   the program (no job-control    |   goes where that can be told; otherwise   |
// |   shell: the group is orphaned)  |   the kernel discards the stop: NotStopped |
// | a continue (after kill -STOP)    | takes the terminal back                    |
// | in the background (bg, or left   | stops until fg (the terminal touched from  |
// |   there by the shell)            |   the background: TTOU), writing nothing;  |
// |                                  |   Ctrl-Z there is the same wait            |
// | orphaned in the background       | TerminalGone: no shell can bring it back,  |
// |                                  |   and waiting on would spin                |
// | a signal that ends the program,  | Ended, before anything else                |
// |   before or while stopped        |                                            |
//
// A stop asked for and a continue: the later counts (SignalPolicy). Every
// stop goes through the signal policy's stop window, so that a signal
// arriving just before it is seen to instead of waiting, unseen, for a
// continue.
class JobControl {
public:
    JobControl(TerminalLoan& terminal, SignalPolicy& signals);

    // Whether there is anything for answer() to do: a stop or a continue
    // asked for, or the program in the background. `justRead`: the program
    // has just read from the terminal, which a job in the background cannot
    // (the read fails), so the terminal need not be asked.
    bool due(bool justRead) const;
    StopResult answer();

private:
    // Stops by Ctrl-Z, the terminal given back already; false when the
    // kernel discarded the stop.
    bool stop();
    // Stopped until the shell brings the program to the foreground; false
    // when no shell can.
    bool waitForTheForeground();

    TerminalLoan& terminal_;
    SignalPolicy& signals_;
};
