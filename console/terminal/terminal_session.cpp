#include "console/terminal/terminal_session.h"

#include <curses.h>
#include <signal.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/terminal/capability.h"
#include "console/input/escape_delay.h"
#include "console/input/key_table.h"
#include "console/terminal/terminal_key_table.h"
#include "console/terminal/printable.h"
#include "console/screen/screen_left_behind.h"
#include "console/terminal/terminal_state.h"

namespace {

// Escape alone is a key soon, not after curses' default second.
constexpr int ESCAPE_DELAY_MS = 25;

// Bracketed paste as xterm has it. The terminal database's entries for
// these families lack the strings (BE, BD, PS, PE), though the terminals
// honour the mode: rxvt-unicode 9.30, kitty 0.26 and GNU screen 4.09 were
// seen to bracket a paste once it was asked for.
struct BracketedPaste {
    std::string_view on, off, start, end;
};
constexpr BracketedPaste XTERM_BRACKETED_PASTE = {"\033[?2004h", "\033[?2004l", "\033[200~", "\033[201~"};
constexpr std::string_view XTERM_PASTE_FAMILIES[] = {"rxvt-unicode", "xterm-kitty", "screen"};

// Whether the descriptor was opened through /dev/tty, which stands for the
// controlling terminal whatever that is.
bool isControllingTerminalAlias(const struct stat& file)
{
    struct stat alias {};
    return stat("/dev/tty", &alias) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == alias.st_rdev;
}

bool isControllingTerminal(int fd)
{
    return tcgetsid(fd) == getsid(0);
}

// Standard input and output are the same terminal: what is typed and what
// is shown belong together. Either may be /dev/tty, which is the same as
// the controlling terminal (`weirs </dev/tty` from a script).
void checkTerminal()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    struct stat input {};
    struct stat output {};
    if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0)
        throw std::runtime_error("standard input and output must be the same terminal");
    const bool inputAlias = isControllingTerminalAlias(input);
    const bool outputAlias = isControllingTerminalAlias(output);
    const bool same = inputAlias || outputAlias
                          ? (inputAlias || isControllingTerminal(STDIN_FILENO)) &&
                                (outputAlias || isControllingTerminal(STDOUT_FILENO))
                          : input.st_rdev == output.st_rdev;
    if (!same) throw std::runtime_error("standard input and output must be the same terminal");
}

// The terminal type, checked before curses writes anything: known to the
// terminal database and able to move the cursor.
std::string checkedTerminalType()
{
    checkTerminal();
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw std::runtime_error("TERM is not set");
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK)
        throw std::runtime_error("unknown terminal type '" + printable(term) + "' (TERM)");
    const bool canMove = !capability("cup").empty();
    del_curterm(cur_term);
    if (!canMove)
        throw std::runtime_error("terminal type '" + printable(term) + "' (TERM) cannot move the cursor");
    return term;
}

int putToStdout(int c)
{
    return std::putchar(c);
}

std::string* expansionTarget = nullptr;
int putToExpansion(int c)
{
    expansionTarget->push_back(static_cast<char>(c));
    return c;
}

// The one way a capability goes out: through tputs, which carries out its
// padding; written raw, vt100's "$<2>" would be text on the screen.
void send(std::string_view value)
{
    if (!value.empty()) tputs(std::string(value).c_str(), 1, putToStdout);
}

// The bytes tputs sends for `value`, for a place where tputs cannot be
// called (a signal handler).
std::string expanded(std::string_view value)
{
    std::string bytes;
    if (value.empty()) return bytes;
    expansionTarget = &bytes;
    tputs(std::string(value).c_str(), 1, putToExpansion);
    expansionTarget = nullptr;
    return bytes;
}

// Whether the terminal type `term` is of `family`: its name, or its name
// and a variant after '-' or '.' (screen-256color, screen.xterm-256color).
bool ofFamily(std::string_view term, std::string_view family)
{
    return term.starts_with(family) &&
           (term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.');
}

// The terminal's bracketed paste, or nothing where it has none.
std::optional<BracketedPaste> bracketedPaste(std::string_view term)
{
    const BracketedPaste own{capability("BE"), capability("BD"), capability("PS"), capability("PE")};
    if (!own.on.empty() && !own.off.empty() && !own.start.empty() && !own.end.empty()) return own;
    for (const std::string_view family : XTERM_PASTE_FAMILIES)
        if (ofFamily(term, family)) return XTERM_BRACKETED_PASTE;
    return std::nullopt;
}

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
    tcgetattr(STDIN_FILENO, &shellModes_);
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
    made({"the program's screen", std::string(capability("rmcup")), UndoneBy::Endwin, {}});  // newterm entered it
    // Every byte is the program's: the terminal's interrupt, quit and
    // suspend characters too (the input parser gives them as their
    // signals outside a paste, as characters inside one), and Ctrl-S and
    // Ctrl-Q, which with flow control on would freeze the screen.
    raw();
    noecho();  // the entry echoes what it takes
    nonl();    // Return arrives as 13
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        // A read never waits: the key source reads what ppoll found waiting.
        modes.c_cc[VMIN] = 0;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    def_prog_mode();  // the modes curses brings back after a suspend or Ctrl-L
    made({"the terminal's modes", {}, UndoneBy::Endwin, {}});
    made({"the cursor's visibility", std::string(capability("cnorm")), UndoneBy::EndwinThenCapability, {}});
    made({"attributes", std::string(capability("sgr0")), UndoneBy::EndwinThenCapability, {}});
    // A paste arrives as one unit, so that none of it is taken for typed keys.
    if (const auto paste = bracketedPaste(term)) {
        send(paste->on);
        std::fflush(stdout);
        made({"bracketed paste", std::string(paste->off), UndoneBy::Capability, std::string(paste->on)});
        pasteMarkers_ = {std::string(paste->start), std::string(paste->end)};
    }
    // The numeric keypad's application codes are the key table's, by the
    // code sent; the other keys send what the table holds in this mode.
    send(capability("smkx"));
    std::fflush(stdout);
    made({"keypad transmit", std::string(capability("rmkx")), UndoneBy::Capability, std::string(capability("smkx"))});
    keyTable_ = terminalKeyTable();
    keyPause_ = std::chrono::milliseconds(escapeDelayFrom(std::getenv("ESCDELAY")).value_or(ESCAPE_DELAY_MS));
    alternateScreen_ = !capability("smcup").empty() && !capability("rmcup").empty();
    signals_.takeOver();
}

TerminalSession::~TerminalSession()
{
    giveBack({}, false);
    delscreen(screen_);
}

InputParser TerminalSession::inputParser() const
{
    return InputParser(keyTable_, pasteMarkers_, terminalCharactersOf(shellModes_), keyPause_,
                       characterSetOfLocale());
}

void TerminalSession::made(Change change)
{
    undoBytes_.insert(0, expanded(change.undo));  // the last change is undone first
    changes_.push_back(std::move(change));
    signals_.armCrashReset(undoBytes_, shellModes_);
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
    for (const Change& change : changes_)
        send(change.redo);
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
    return !givenBack_ && !gone_ && !isendwin() && !inBackground() && terminalThere();
}

void TerminalSession::giveBack(const std::vector<std::string>& rows, bool tooSmall) noexcept
{
    if (givenBack_) return;
    const bool leaveTable = canLeaveTable();
    givenBack_ = true;
    if (isendwin()) {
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
    // What was typed for the program, up to the moment the shell's modes
    // are back, is not for the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void TerminalSession::takeBack()
{
    if (!isendwin()) undoAll();
    redoAll();
}
