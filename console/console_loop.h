#pragma once

#include <string>
#include <variant>

#include "console/input/input_event.h"
#include "console/input/key.h"
#include "console/process/job_control.h"

class KeySource;
class SignalPolicy;
class TextScreen;
class TerminalSession;

// Where each event goes, in one place: a key or a paste to whoever asked
// for one; the rest is the console's own business, answered here.
//
// | event                        | where it goes                                 |
// |------------------------------|-----------------------------------------------|
// | a key, a paste               | returned: to the entry or the footer; while   |
// |                              | the terminal is too small, refused (a beep)   |
// | Ctrl-L                       | takeBack(): the terminal taken back in place, |
// |                              | the screen repainted                          |
// | the interrupt, quit or       | answered as the terminal would                |
// |   suspend character typed    |   (typed_signal.h); what is parsed and not    |
// |                              |   yet taken discarded with what is waiting    |
// | a resize                     | the screen shown anew at the terminal's size  |
// | job control due              | JobControl::answer(), which lends the         |
// |                              | terminal and takes it back through this loop; |
// |                              | not stoppable here: one refused key           |
// | a signal that ends it        | thrown (Interrupted): the terminal is given   |
// |                              | back on the way out, then it ends by it       |
// | the terminal lost            | thrown (TerminalGone)                         |
// | room for the output waiting  | written (terminal_output.h)                   |
//
// The signals, job control and the resize are looked at once the wait has
// woken, before the events it read are taken, and again after anything
// that could have changed them (a typed signal, a stop); the signals that
// are pending are taken then, so that input that keeps coming never holds
// one back. The screen is shown once all the events of one read are
// answered, as the wait begins: once per read, whatever it brought, and
// only once the terminal has taken what was shown before.
//
// The loop ties the process to the terminal: it takes the signals over once
// the terminal is the program's, and tells the crash reset what undoes the
// terminal's changes whenever that changes (a stop, a take-back).
class ConsoleLoop final : public TerminalLoan {
public:
    ConsoleLoop(TerminalSession& session, SignalPolicy& signals, TextScreen& screen, KeySource& keys);

    using Input = std::variant<Key, Paste>;
    // Waits for a key or a paste with the screen shown.
    Input waitInput();
    // A paste is never a key: where keys are asked for, it is one refused key.
    Key waitKey();

    // The terminal, for a stop (JobControl).
    void lend() override;
    // The one way the terminal is taken back, after a stop or for Ctrl-L:
    // the modes read and merged and the changes made again (the session),
    // the keys' signal characters as the user's modes now name them, the
    // crash reset told, the screen repainted at the terminal's size.
    void takeBack() override;
    bool inBackground() const override;

private:
    Input nextInput();
    // Answers what the signals and the terminal brought; false when nothing.
    bool answerWhatCame();
    void answerJobControl();
    // The screen's changes to the terminal, once it has taken the last.
    void show();
    void armCrashReset();
    void wait();
    [[noreturn]] void lost();

    TerminalSession& session_;
    SignalPolicy& signals_;
    TextScreen& screen_;
    KeySource& keys_;
    JobControl jobs_{*this, signals_};
    std::string shown_;      // the bytes of one show(); its room kept
    bool look_ = true;       // woken, or something changed, since the signals were last looked at
    bool justRead_ = false;  // the last wake read bytes: the program has the terminal
};
