#pragma once

// Whether the program's process group is orphaned as the kernel counts it:
// no process of the group has a parent in another group of the same
// session, so that no shell is left to continue the group once stopped,
// and the kernel discards the stop signals sent to it (TSTP, TTIN, TTOU).
// So it is when the program runs as the command of a terminal emulator, a
// terminal multiplexer or a remote login, or under a menu that replaced
// itself with it. Asked afresh each time; the program's group is followed
// up through its ancestors, where a shell without job control runs it.
// Where the process table cannot be read, the group counts as not
// orphaned: the kernel's own answer to a stop still holds.
bool processGroupOrphaned();
