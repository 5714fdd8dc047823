#pragma once

// What standard input's terminal tells of itself, asked afresh each time.

// Another process group has the terminal: the shell, once this job was
// stopped and put in the background. A terminal that is not the
// controlling one has no foreground group, and is not in the background.
bool inBackground();

// The terminal is still there to be asked (not hung up, not closed).
bool terminalThere();
