#pragma once

#include "console/input/input_event.h"

// The terminal's interrupt, quit or suspend character, typed, answered as
// the terminal itself would answer it, the program's modes having made it a
// byte: what is waiting is discarded (unless NOFLSH), and the signal goes
// to the program's whole process group, which a shell without job control
// that runs the program belongs to. The suspend character is a stop asked
// of the program alone: job control stops the group once the terminal is
// given back (job_control.h), so that the shell does not take the terminal
// back before then.
void answerTypedSignal(const TerminalSignal& typed);
