#pragma once

// What standard input's terminal tells of itself, asked afresh each time.

// Another process group has the terminal: the shell, once this job was
// stopped and put in the background. A terminal that is not the
// controlling one has no foreground group, and is not in the background.
bool inBackground();

// The terminal is still there to be asked (not hung up, not closed).
bool terminalThere();

// What setting the terminal's modes as they are tells: in the foreground it
// changes nothing; in the background the kernel stops the process (SIGTTOU)
// until the shell brings it to the foreground, so that no fg is lost.
enum class ForegroundProbe {
    Foreground,   // done: the process has the terminal, or may write to it
    Interrupted,  // a signal came (a continue, say): to be asked again
    Refused,      // no shell can bring it back (orphaned), or the terminal has gone
};
ForegroundProbe probeForeground();
