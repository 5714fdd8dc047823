#pragma once

// terminal/ owns the terminal: its modes, its capabilities and key table,
// bracketed paste, every change the program makes to it with its undo, the
// one writer of its bytes and the program's own description of it, giving
// it back, and what it tells of itself. It includes input/ (what is parsed
// with the terminal's keys) and screen/ (what is drawn and left on it),
// nothing of the process: the signals are its caller's.

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/input_parser.h"
#include "console/screen/screen_codes.h"
#include "console/screen/size_notice.h"
#include "console/terminal/terminal_descriptor.h"
#include "console/terminal/terminal_output.h"

// The one owner of the terminal. Constructing it checks the terminal and
// its type and takes the terminal over (or throws a std::runtime_error that
// says why it cannot); every change it makes to the terminal is registered
// with its undo in the statement that makes it. No library holds any part
// of the terminal's state: terminfo gives the capabilities, the program
// keeps its own copies of the modes and draws its own screen.
//
// | change                               | made by              | undone by             |
// |--------------------------------------|----------------------|-----------------------|
// | the program's screen, where the      | smcup                | rmcup                 |
// |   entry has one                      |                      |                       |
// | the terminal's modes: the program's  | tcsetattr            | the user's modes,     |
// |   recipe (terminal_modes.h)          |                      |   changes from        |
// |                                      |                      |   outside merged in   |
// | the cursor's visibility              | the screen (civis)   | cnorm                 |
// | attributes                           | the screen (sgr0)    | sgr0                  |
// | bracketed paste, where the terminal  | BE                   | BD                    |
// |   has it (bracketed_paste.h)         |                      |                       |
// | keypad transmit                      | smkx                 | rmkx                  |
//
// Giving the terminal back sends the undos' bytes, the last change first
// (rmkx BD sgr0 cnorm rmcup), then sets the user's modes, so that no output
// mode of the user's (OLCUC) changes a sequence's letters; nothing of it
// waits for the output to drain: what the terminal does not take at once is
// dropped (terminal_output.h). Every capability goes out expanded by tputs
// (vt100's padding, "$<2>", is never text).
//
// | when                         | what                                            |
// |------------------------------|-------------------------------------------------|
// | leaving, in the foreground   | typed-ahead input discarded; the cursor below   |
// |                              | the table; the undos; then the screen as plain  |
// |                              | text, where it goes (screen_left_behind.h)      |
// | lending for a stop           | the same undos, the table not left              |
// | taking back after a stop     | the modes found are the user's; the changes     |
// |                              | made again                                      |
// | taking back where nothing    | the modes found differ from the program's only  |
// |   was lent (Ctrl-L, a        | by the user's changes, merged one by one; the   |
// |   continue after a stop from | program's modes set straight from them (never   |
// |   outside)                   | a moment of echo or a line held); the undos'    |
// |                              | bytes and the changes' again, which puts right  |
// |                              | what another program changed                    |
// | ending in the background     | the undos' bytes, SIGTTOU held off; the         |
// |                              | terminal's modes are the shell's and stay so    |
// | a crash signal               | the same bytes, expanded by tputs at set-up,    |
// |                              | then the user's modes (undo(): for the crash    |
// |                              | reset of the process, which cannot ask)         |
class TerminalSession {
public:
    TerminalSession();
    // Gives the terminal back if that has not been done; never throws.
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The input parser for this terminal, made as the session began and
    // taken once: its keys, its paste markers, its interrupt, quit and
    // suspend characters as the modes found name them, the escape delay,
    // the locale's characters.
    InputParser takeInputParser();
    // Where the terminal's bytes are read.
    int inputDescriptor() const { return descriptor_.input(); }
    // Where every byte for the terminal goes.
    TerminalOutput& output() { return output_; }
    // The codes the screen is drawn with.
    ScreenCodes screenCodes() const;
    // The terminal's size now (terminal_size.h).
    TerminalSize size() const;

    // Whether a table can be left on the terminal when it is given back:
    // it is there and the program's own.
    bool canLeaveTable() const;
    // Gives the terminal back for good: typed-ahead input discarded; every
    // change undone; then, in the foreground, `rows` left on it as
    // screen_left_behind.h says. Idempotent; never throws.
    void giveBack(const std::vector<std::string>& rows, bool tooSmall) noexcept;

    // For a stop: every change undone, as in giveBack(), for a while; what
    // was typed ahead for the program discarded.
    void lend();
    // After a stop, or for Ctrl-L: every change made again, the modes as
    // the table above says. The screen is its caller's to repaint.
    void takeBack();
    // The user's interrupt, quit and suspend characters, as the user's
    // modes last found name them.
    TerminalCharacters terminalCharacters() const;
    // What undoes the program's changes now, for a place that cannot ask
    // (a signal handler): changed with every change made, lent and taken
    // back.
    struct Undo {
        std::string_view bytes;  // the last change first
        termios userModes;
        termios programModes;  // what is set: what differs from them is the user's change
        int descriptor;        // where the bytes go
        bool ownDescriptor;    // it never blocks (terminal_descriptor.h)
    };
    Undo undo() const;
    // The terminal has gone away: nothing more is written to it.
    void terminalLost();

private:
    struct Change {
        const char* what;
        std::string undo;  // the bytes that undo it, or none
        std::string redo;  // the program's own: made again when the terminal is taken back
    };
    void setUp(const std::string& term);
    // Makes a change (its bytes to the terminal) and registers it.
    void make(Change change);
    void giveBackFromTheBackground() noexcept;
    // `first`, then the undos' bytes, at once; then the user's modes.
    void undoAll(std::string_view first = {}) noexcept;
    void setProgramModes();
    // The user's modes with what was changed from outside merged in.
    void readUserChanges() noexcept;

    TerminalDescriptor descriptor_;
    TerminalOutput output_{descriptor_.output(), descriptor_.own()};
    termios userModes_{};     // the terminal's modes as the user last set them
    termios programModes_{};  // the program's, made from them (terminal_modes.h), as set
    std::vector<Change> changes_;
    // Every undo's bytes, the last change first: what a give-back sends,
    // and the crash reset.
    std::string undoBytes_;
    std::optional<InputParser> parser_;  // until taken
    bool alternateScreen_ = false;       // smcup/rmcup: the program's screen goes when it leaves
    bool modesSet_ = false;              // the program's modes are on the terminal
    bool lent_ = false;                  // for a stop: every change undone until it is taken back
    bool gone_ = false;
    bool givenBack_ = false;
};
