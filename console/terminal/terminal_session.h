#pragma once

// terminal/ owns the terminal: its modes, its capabilities, every change the
// program makes to it with its undo, giving it back, the crash reset, job
// control, the signals and the hand-over. It includes input/ (what is parsed
// with the terminal's keys) and screen/ (what is left on it).

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/input/input_parser.h"
#include "console/terminal/signal_policy.h"

struct screen;  // curses' SCREEN

// The one owner of the terminal. Constructing it checks the terminal and
// its type and takes the terminal over (or throws a std::runtime_error that
// says why it cannot); every change it makes to the terminal is registered
// with its undo in the statement that makes it. Giving the terminal back
// undoes them, the last first; a stop (job_control.h) lends it and takes
// it back; the crash reset is computed from the same list.
//
// | change                               | made by                | undone by              |
// |--------------------------------------|------------------------|------------------------|
// | the terminal's modes: raw (every     | newterm, raw, noecho,  | endwin, which puts the |
// |   byte the program's: no signal      | nonl; VMIN and VTIME 0 | modes found back       |
// |   characters, no flow control), no   |                        |                        |
// |   echo, Return as 13, reads that     |                        |                        |
// |   never wait                         |                        |                        |
// | the program's screen (smcup)         | newterm                | endwin; rmcup          |
// | keypad transmit (smkx)               | the program            | rmkx                   |
// | the cursor's visibility (civis)      | curs_set               | endwin, then cnorm     |
// | attributes                           | curses                 | endwin, then sgr0      |
// | bracketed paste (BE)                 | the program, while its | BD                     |
// |                                      | screen is shown        |                        |
//
// "endwin; X": in the foreground endwin undoes it, and X is what the crash
// reset and a give-back from the background send instead. "endwin, then X":
// X is sent after endwin too, since another program may have changed it
// without curses knowing. Curses makes its own changes again at the next
// refresh once the terminal is taken back.
//
// Everything the program writes to the terminal outside curses, each
// capability sent through tputs (vt100's padding, "$<2>", is never text):
//
// | when                         | what                                            |
// |------------------------------|-------------------------------------------------|
// | taking the terminal          | BE, where the terminal has bracketed paste;     |
// |                              | smkx                                            |
// | leaving, in the foreground   | rmkx, BD; after endwin: sgr0, cnorm; then the   |
// |                              | screen as plain text, or cup to the row below   |
// |                              | it (screen_left_behind.h)                       |
// | lending for a stop, Ctrl-L   | the same undos, and BE and smkx again once      |
// |                              | taken back                                      |
// | ending in the background     | rmkx BD sgr0 cnorm rmcup, SIGTTOU held off; the |
// |                              | terminal's modes are the shell's and stay so    |
// | a crash signal               | the same bytes, expanded by tputs at set-up,    |
// |                              | then the modes found (tcsetattr)                |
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
    SignalPolicy& signals() { return signals_; }

    // Whether a table can be left on the terminal when it is given back:
    // it is there and the program's own.
    bool canLeaveTable() const;
    // Gives the terminal back for good: every change undone, the last
    // first; typed-ahead input discarded; then, in the foreground, `rows`
    // left on it as screen_left_behind.h says. Idempotent; never throws.
    void giveBack(const std::vector<std::string>& rows, bool tooSmall) noexcept;

    // For a stop: every change undone, the last first, as in giveBack(),
    // for a while; what was typed ahead for the program discarded.
    void lend();
    // After a stop, or for Ctrl-L: every change made again, undone first
    // where it was not lent, which puts right whatever another program
    // changed; the screen is then to be repainted at once (which ends
    // curses' own given-back state). The terminal's modes as
    // found are the user's from now on where it was lent, or where they
    // are no longer the program's: a stty made meanwhile is kept.
    void takeBack();
    // The user's interrupt, quit and suspend characters, as the user's
    // modes last found name them.
    TerminalCharacters terminalCharacters() const;
    // The bytes of the terminal's bell (bel), or of its visible bell
    // (flash) where it has none.
    std::string bellOfTerminal() const;
    // The terminal has gone away: nothing more is written to it.
    void terminalLost() { gone_ = true; }

private:
    enum class UndoneBy { Endwin, EndwinThenCapability, Capability };
    struct Change {
        const char* what;
        std::string undo;  // the capability's string that undoes it, or empty
        UndoneBy undoneBy;
        std::string redo;  // the program's own: made again when the terminal is taken back
    };
    void setUp(const std::string& term);
    // Registers a change just made, and what the crash reset now undoes.
    void made(Change change);
    void undoAll();
    void redoAll();
    void giveBackFromTheBackground() noexcept;
    void setProgramModes();

    SignalPolicy signals_;  // first: blocks at once, and gives everything back last
    // Curses writes the real size into these; a program started next gets
    // them as they were.
    class ExportedVariable {
    public:
        explicit ExportedVariable(const char* name);
        void restore() const noexcept;

    private:
        const char* name_;
        std::optional<std::string> value_;
    };
    ExportedVariable exportedLines_{"LINES"};
    ExportedVariable exportedColumns_{"COLUMNS"};
    termios userModes_{};     // the terminal's modes as last found where the program took it
    termios programModes_{};  // the program's, made from them (terminal_modes.h)
    screen* screen_ = nullptr;
    std::vector<Change> changes_;
    // Every undo capability as tputs expands it, the last change first:
    // the crash reset, and what a give-back from the background sends.
    std::string undoBytes_;
    std::optional<InputParser> parser_;  // until taken
    bool alternateScreen_ = false;       // smcup/rmcup: the program's screen goes when it leaves
    bool lent_ = false;                  // for a stop: every change undone until it is taken back
    bool gone_ = false;
    bool givenBack_ = false;
};
