#pragma once

#include <termios.h>

// The program's terminal modes, made from the user's by one recipe: every
// byte the program's, read as the terminal sent it. What the recipe does not
// name stays as the user set it (the line's speed, parity and size, the
// other output bits).
//
// | bits                                    | off, because                         |
// |-----------------------------------------|--------------------------------------|
// | ICANON                                  | keys come one at a time, not a line  |
// | ECHO ECHOE ECHOK ECHONL                 | the entry echoes what it takes       |
// | IEXTEN                                  | Ctrl-V and Ctrl-O are keys, not the  |
// |                                         |   terminal's                         |
// | ISIG                                    | Ctrl-C, Ctrl-\ and Ctrl-Z reach the  |
// |                                         |   program, which acts on them as the |
// |                                         |   user's modes say                   |
// | ISTRIP                                  | the eighth bit is a character's      |
// | INLCR IGNCR ICRNL                       | Return arrives as 13, whatever the   |
// |                                         |   user maps it to                    |
// | IXON IXOFF                              | Ctrl-S and Ctrl-Q are keys: flow     |
// |                                         |   control would freeze the screen    |
// | PARMRK                                  | no 0xFF 0x00 marks in the bytes      |
// | BRKINT                                  | a break sends no SIGINT behind the   |
// |                                         |   program's back                     |
// | IUCLC                                   | capitals stay capitals               |
// | ONLCR                                   | a line feed only moves down, as the  |
// |                                         |   screen's cursor motions count on   |
// | OCRNL OLCUC                             | what the program writes reaches the  |
// |                                         |   terminal as written: a carriage    |
// |                                         |   return, a sequence's letters       |
// | ONLRET ONOCR                            | a line feed is no carriage return,   |
// |                                         |   and a carriage return is never     |
// |                                         |   dropped for it: the kernel's idea  |
// |                                         |   of the column is not the screen's  |
//
// | set                                     | because                              |
// |-----------------------------------------|--------------------------------------|
// | VMIN 1, VTIME 0                         | a read takes what has come; a        |
// |                                         |   program killed outright leaves a   |
// |                                         |   terminal whose reads still wait    |
// |                                         |   (VMIN 0 reads end-of-input at      |
// |                                         |   once: a shell there would exit).   |
// |                                         |   The program's own reads never wait |
// |                                         |   (terminal_descriptor.h)            |
termios programModes(const termios& user);

// The user's modes with the user's changes merged in: `found` is what the
// terminal has where the program had set `program` and lent nothing, so
// each way `found` differs from `program` is a change made meanwhile (a
// stty from outside), carried into `user`: each flag bit, each control
// character, the line discipline, each speed. What `found` shares with
// `program` is never taken for the user's. Async-signal-safe: the crash
// reset merges in its handler.
termios mergedUserModes(const termios& user, const termios& program, const termios& found) noexcept;
