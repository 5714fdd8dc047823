#pragma once

#include <signal.h>

#include <functional>

// A step that may stop the process, and what may stop it there:
//
// | signal | in the window                 | once another signal is handled in it |
// |--------|-------------------------------|--------------------------------------|
// | TSTP   | the default action: the       | caught again, a request as at any    |
// |        | process stops                 | other time (not the step's own TSTP) |
// | TTOU   | the default action: the       | ignored                              |
// |        | process stops                 |                                      |
// | others | let through as in the key     | as in the key wait                   |
// |        | wait (`waitMask`)             |                                      |
//
// Runs `step`, which may stop the process by `signal` (sending TSTP, or
// touching the terminal from the background: TTOU), with that signal at its
// default action and let through with everything the key wait lets through,
// even where the program was started with it blocked (a background job
// would then set the modes without stopping, and spin). A signal handled in
// the window (a terminating one, Ctrl-Z, a continue) holds the stop: the
// step then returns without stopping, and its caller sees to the signal
// first. Returns whether a continue came while the window was open; a step
// that returns without one was not stopped (the kernel discards the stop of
// an orphaned process group: no shell is left to continue it).
bool stopWindow(int signal, const sigset_t& waitMask, const std::function<void()>& step);
