#pragma once

#include <signal.h>
#include <termios.h>

#include <memory>
#include <string_view>

// What a crash gives back:
//
// | signal                     | what happens                                   |
// |----------------------------|------------------------------------------------|
// | SEGV BUS FPE ILL ABRT TRAP | on a stack of its own, with async-signal-safe  |
// |                            | calls only: the undo bytes written, once and   |
// |                            | without waiting (expanded by tputs             |
// |                            | beforehand), SIGTTOU held off; in the          |
// |                            | foreground, the user's modes set (tcsetattr),  |
// |                            | with what was changed from outside merged in   |
// |                            | (GiveBack::merged); then the signal handed to  |
// |                            | the action there before (a sanitizer's, or the |
// |                            | default, which ends the process)               |
// | any of them ignored at     | stays ignored                                  |
// |   start                    |                                                |
//
// There is one crash reset at a time (the signal policy's); its data live
// where a handler can reach them (static storage).
class CrashReset {
public:
    static constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

    // Installs the handler for each crash signal not ignored at start;
    // `before` are the actions there at start, by signal number.
    explicit CrashReset(const struct sigaction (&before)[NSIG]);
    // Puts the actions and the signal stack back as they were.
    ~CrashReset();
    CrashReset(const CrashReset&) = delete;
    CrashReset& operator=(const CrashReset&) = delete;

    // What a crash now gives back, and where.
    struct GiveBack {
        std::string_view undoBytes;
        termios userModes;
        termios programModes;  // as set: what differs from them is the user's change
        int descriptor;        // the terminal's, for the bytes
        bool ownDescriptor;  // the program's own, which never blocks; else written only where poll finds room
        // The user's modes with the changes found merged in; async-signal-safe.
        termios (*merged)(const termios& user, const termios& program, const termios& found) noexcept;
    };
    // Replaced whole, with the crash signals blocked meanwhile, so that a
    // crash finds either the old copy or the new one. Kept for a reset
    // installed later.
    static void arm(const GiveBack& giveBack);
    // A crash from now on gives nothing back: the terminal is the user's.
    static void disarm();

private:
    // The handler's own stack, for a stack overflow; untouched, and so
    // taking no memory, until a crash.
    std::unique_ptr<char[]> stack_;
    stack_t startStack_{};
};
