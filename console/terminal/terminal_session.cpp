#include "console/terminal/terminal_session.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/input/escape_delay.h"
#include "console/screen/screen_left_behind.h"
#include "console/terminal/bracketed_paste.h"
#include "console/terminal/capability.h"
#include "console/terminal/printable.h"
#include "console/terminal/terminal_check.h"
#include "console/terminal/terminal_key_table.h"
#include "console/terminal/terminal_modes.h"
#include "console/terminal/terminal_state.h"

namespace {

// Escape alone is a key soon, not after curses' default second.
constexpr int ESCAPE_DELAY_MS = 25;

}  // namespace

TerminalSession::ExportedVariable::ExportedVariable(const char* name) : name_(name)
{
    if (const char* value = std::getenv(name)) value_ = value;
}

void TerminalSession::ExportedVariable::restore() const noexcept
{
    if (value_)
        setenv(name_, value_->c_str(), 1);
    else
        unsetenv(name_);
}

TerminalSession::TerminalSession()
{
    std::setlocale(LC_CTYPE, "");  // only characters; numbers never depend on the locale
    const std::string term = checkedTerminalType();
    tcgetattr(STDIN_FILENO, &userModes_);
    // The input parser is made while the type's entry is read, before curses
    // starts: what making its lookup takes is free again for curses' screens.
    const auto paste = bracketedPaste(term);
    parser_.emplace(
        terminalKeyTable(),
        paste ? PasteMarkers{std::string(paste->start), std::string(paste->end)} : PasteMarkers{},
        terminalCharacters(),
        std::chrono::milliseconds(escapeDelayFrom(std::getenv("ESCDELAY")).value_or(ESCAPE_DELAY_MS)),
        characterSetOfLocale());
    del_curterm(cur_term);
    // The size is the terminal's own, whatever LINES and COLUMNS say.
    use_tioctl(TRUE);
    screen_ = newterm(term.c_str(), stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("cannot start the terminal '" + printable(term) + "'");
    try {
        setUp(term);
    } catch (...) {
        giveBack({}, false);
        delscreen(screen_);
        throw;
    }
}

void TerminalSession::setUp(const std::string& term)
{
    made({"the program's screen",
          std::string(capability("rmcup")),
          UndoneBy::Endwin,
          {}});  // newterm entered it
    // Curses' own idea of the modes, for what it draws; the modes
    // themselves are the program's recipe (terminal_modes.h).
    raw();
    noecho();
    nonl();
    // Curses reads nothing here: no look at the input in every update for
    // keys that might cut it short.
    typeahead(-1);
    setProgramModes();
    made({"the terminal's modes", {}, UndoneBy::Endwin, {}});
    made({"the cursor's visibility", std::string(capability("cnorm")), UndoneBy::EndwinThenCapability, {}});
    made({"attributes", std::string(capability("sgr0")), UndoneBy::EndwinThenCapability, {}});
    // A paste arrives as one unit, so that none of it is taken for typed keys.
    if (const auto paste = bracketedPaste(term)) {
        send(paste->on);
        std::fflush(stdout);
        made({"bracketed paste", std::string(paste->off), UndoneBy::Capability, std::string(paste->on)});
    }
    // The numeric keypad's application codes are the key table's, by the
    // code sent; the other keys send what the table holds in this mode.
    send(capability("smkx"));
    std::fflush(stdout);
    made({"keypad transmit", std::string(capability("rmkx")), UndoneBy::Capability,
          std::string(capability("smkx"))});
    alternateScreen_ = !capability("smcup").empty() && !capability("rmcup").empty();
    signals_.takeOver();
}

TerminalSession::~TerminalSession()
{
    giveBack({}, false);
    delscreen(screen_);
}

InputParser TerminalSession::takeInputParser()
{
    InputParser parser = std::move(*parser_);
    parser_.reset();
    return parser;
}

void TerminalSession::made(Change change)
{
    undoBytes_.insert(0, expanded(change.undo));  // the last change is undone first
    changes_.push_back(std::move(change));
    signals_.armCrashReset(undoBytes_, userModes_);
}

void TerminalSession::undoAll()
{
    for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
        if (change->undoneBy != UndoneBy::Capability && !isendwin()) endwin();
        if (change->undoneBy != UndoneBy::Endwin) send(change->undo);
    }
    std::fflush(stdout);
}

void TerminalSession::redoAll()
{
    for (const Change& change : changes_) send(change.redo);
    std::fflush(stdout);
}

// Stopped from outside and ended in the background: the terminal's modes
// are the shell's now and stay so, but its screen modes (the program's
// screen, the keypad, the cursor) are still the program's. SIGTTOU held
// off, so that writing does not stop the process.
void TerminalSession::giveBackFromTheBackground() noexcept
{
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &ttou, &before);
    std::fwrite(undoBytes_.data(), 1, undoBytes_.size(), stdout);
    std::fflush(stdout);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool TerminalSession::canLeaveTable() const
{
    return !givenBack_ && !gone_ && !lent_ && !inBackground() && terminalThere();
}

void TerminalSession::giveBack(const std::vector<std::string>& rows, bool tooSmall) noexcept
{
    if (givenBack_) return;
    const bool leaveTable = canLeaveTable();
    givenBack_ = true;
    if (lent_) {
        // Suspended: given back already.
    } else if (inBackground()) {
        giveBackFromTheBackground();
    } else if (gone_) {
        endwin();  // nothing reaches a terminal that has gone
    } else {
        // What was typed for this program is not for the shell or the next one.
        tcflush(STDIN_FILENO, TCIFLUSH);
        undoAll();
    }
    if (leaveTable) {
        const LeftBehind left = leftBehind(rows, {alternateScreen_, tooSmall, LINES});
        std::fwrite(left.text.data(), 1, left.text.size(), stdout);
        if (left.cursorRow) send(tiparm(capability("cup").data(), *left.cursorRow, 0));
        if (left.lineFeed) std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    exportedLines_.restore();
    exportedColumns_.restore();
    signals_.release();  // a program started next inherits what the program was given
}

void TerminalSession::lend()
{
    undoAll();
    lent_ = true;
    // What was typed for the program, up to the moment the shell's modes
    // are back, is not for the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void TerminalSession::takeBack()
{
    // Lent, the terminal has the user's modes as the user may have changed
    // them meanwhile; not lent (Ctrl-L, a stop from outside), the program's,
    // unless the user changed them meanwhile. Curses' copy of the user's
    // modes is taken while the terminal has them, before anything is undone.
    termios found{};
    if (tcgetattr(STDIN_FILENO, &found) == 0 && (lent_ || !sameModes(found, programModes_))) {
        userModes_ = found;
        def_shell_mode();
    }
    if (!lent_) undoAll();
    lent_ = false;
    redoAll();
    setProgramModes();
    signals_.armCrashReset(undoBytes_, userModes_);
}

std::string TerminalSession::bellOfTerminal() const
{
    const std::string_view sound = capability("bel");
    return expanded(sound.empty() ? capability("flash") : sound);
}

TerminalCharacters TerminalSession::terminalCharacters() const
{
    return terminalCharactersOf(userModes_);
}

void TerminalSession::setProgramModes()
{
    const termios modes = programModes(userModes_);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    // As the terminal keeps them, to tell later whether anyone changed them.
    if (tcgetattr(STDIN_FILENO, &programModes_) != 0) programModes_ = modes;
    def_prog_mode();  // what curses sets again when it draws after endwin
}
