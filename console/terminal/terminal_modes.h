#pragma once

#include <termios.h>

// The program's terminal modes, made from the user's by one recipe: every
// byte the program's, read as the terminal sent it, and reads that never
// wait. What the recipe does not name stays as the user set it (the line's
// speed, parity and size, the other output bits).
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
// | ONLCR                                   | a line feed only moves down, as      |
// |                                         |   curses counts on                   |
// | OCRNL OLCUC                             | what curses writes reaches the       |
// |                                         |   terminal as written: a carriage    |
// |                                         |   return, a sequence's letters       |
// | VMIN 0, VTIME 0                         | a read returns at once with what is  |
// |                                         |   waiting (ppoll does the waiting)   |
termios programModes(const termios& user);

// Two sets of modes are the same, field by field.
bool sameModes(const termios& a, const termios& b);
