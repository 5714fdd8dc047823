#pragma once

#include <variant>

#include "console/input/input_event.h"
#include "console/input/key.h"

class JobControl;
class KeySource;
class PadScreen;
class TerminalSession;

// Where each event goes, in one place: a key or a paste to whoever asked
// for one; the rest is the console's own business, answered here.
//
// | event                        | where it goes                                 |
// |------------------------------|-----------------------------------------------|
// | a key, a paste               | returned: to the entry or the footer; while   |
// |                              | the terminal is too small, refused (a beep)   |
// | Ctrl-L                       | the terminal taken back, the screen repainted |
// | a resize                     | the screen shown anew at the terminal's size  |
// | job control due              | JobControl::answer(); resumed: repainted;     |
// |                              | not stoppable here: one refused key           |
// | a signal that ends it        | thrown (Interrupted): the terminal is given   |
// |                              | back on the way out, then it ends by it       |
// | the terminal lost            | thrown (TerminalGone)                         |
class ConsoleLoop {
public:
    ConsoleLoop(TerminalSession& session, PadScreen& screen, JobControl& jobs, KeySource& keys);

    using Input = std::variant<Key, Paste>;
    // Waits for a key or a paste with the screen shown.
    Input waitInput();
    // A paste is never a key: where keys are asked for, it is one refused key.
    Key waitKey();

private:
    Input nextInput();
    void answerJobControl();

    TerminalSession& session_;
    PadScreen& screen_;
    JobControl& jobs_;
    KeySource& keys_;
};
