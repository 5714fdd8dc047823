#pragma once

// The program's own open file description of its terminal, non-blocking,
// so that no read and no write of the program ever waits: the shell's
// description, which standard input and output share with the shell, is
// never made non-blocking (the shell's own reads would then fail once the
// program has gone, or been killed).
//
// | the terminal                        | reads and writes go to            |
// |-------------------------------------|-----------------------------------|
// | opened again by its name (ttyname), | that description, O_NONBLOCK:     |
// |   the same device                   |   nothing waits                   |
// | not to be opened (no name, or the   | standard input and output, each   |
// |   device refuses this user)         |   after poll says it can go       |
//
// Closed on exec, so the menu program inherits only descriptors 0 to 2.
class TerminalDescriptor {
public:
    TerminalDescriptor();
    ~TerminalDescriptor();
    TerminalDescriptor(const TerminalDescriptor&) = delete;
    TerminalDescriptor& operator=(const TerminalDescriptor&) = delete;

    int input() const;
    int output() const;
    // Whether reads and writes are the program's own, never waiting.
    bool own() const { return own_ >= 0; }

private:
    int own_ = -1;
};
