#include "console/terminal/terminal_session.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "console/input/escape_delay.h"
#include "console/screen/screen_left_behind.h"
#include "console/terminal/bracketed_paste.h"
#include "console/terminal/capability.h"
#include "console/terminal/terminal_check.h"
#include "console/terminal/terminal_key_table.h"
#include "console/terminal/terminal_modes.h"
#include "console/terminal/terminal_screen_codes.h"
#include "console/terminal/terminal_size.h"
#include "console/terminal/terminal_state.h"

namespace {

// Escape alone is a key soon, not after the second that is usual elsewhere.
constexpr int ESCAPE_DELAY_MS = 25;

std::string code(const char* name)
{
    return expanded(capability(name));
}

}  // namespace

TerminalSession::TerminalSession()
{
    std::setlocale(LC_CTYPE, "");  // only characters; numbers never depend on the locale
    const std::string term = checkedTerminalType();
    tcgetattr(STDIN_FILENO, &userModes_);
    const auto paste = bracketedPaste(term);
    parser_.emplace(
        terminalKeyTable(),
        paste ? PasteMarkers{std::string(paste->start), std::string(paste->end)} : PasteMarkers{},
        terminalCharacters(),
        std::chrono::milliseconds(escapeDelayFrom(std::getenv("ESCDELAY")).value_or(ESCAPE_DELAY_MS)),
        characterSetOfLocale());
    try {
        setUp(term);
    } catch (...) {
        giveBack({}, false);
        del_curterm(cur_term);
        throw;
    }
}

void TerminalSession::setUp(const std::string& term)
{
    alternateScreen_ = !capability("smcup").empty() && !capability("rmcup").empty();
    if (alternateScreen_) make({"the program's screen", code("rmcup"), code("smcup")});
    setProgramModes();  // undone by the user's modes, after every undo's bytes
    make({"the cursor's visibility", code("cnorm"), {}});
    make({"attributes", code("sgr0"), {}});
    // A paste arrives as one unit, so that none of it is taken for typed keys.
    if (const auto paste = bracketedPaste(term))
        make({"bracketed paste", expanded(paste->off), expanded(paste->on)});
    // The numeric keypad's application codes are the key table's, by the
    // code sent; the other keys send what the table holds in this mode.
    make({"keypad transmit", code("rmkx"), code("smkx")});
    output_.flush();
}

TerminalSession::~TerminalSession()
{
    giveBack({}, false);
    del_curterm(cur_term);
}

InputParser TerminalSession::takeInputParser()
{
    InputParser parser = std::move(*parser_);
    parser_.reset();
    return parser;
}

ScreenCodes TerminalSession::screenCodes() const
{
    return terminalScreenCodes();
}

TerminalSize TerminalSession::size() const
{
    return terminalSize(descriptor_.output());
}

void TerminalSession::make(Change change)
{
    output_.add(change.redo);
    undoBytes_.insert(0, change.undo);  // the last change is undone first
    changes_.push_back(std::move(change));
}

TerminalSession::Undo TerminalSession::undo() const
{
    // Lent, the terminal's modes are the user's: whatever a crash finds is.
    return {undoBytes_, userModes_, lent_ ? userModes_ : programModes_, descriptor_.output(),
            descriptor_.own()};
}

void TerminalSession::undoAll(std::string_view first) noexcept
{
    std::string bytes;
    try {
        bytes.append(first).append(undoBytes_);
    } catch (...) {
        bytes.clear();  // out of memory: the modes at least
    }
    output_.sendNow(bytes);  // leaving never waits for the terminal to take them
    if (!modesSet_) return;
    readUserChanges();
    tcsetattr(STDIN_FILENO, TCSANOW, &userModes_);
    modesSet_ = false;
}

void TerminalSession::readUserChanges() noexcept
{
    termios found{};
    if (tcgetattr(STDIN_FILENO, &found) == 0) userModes_ = mergedUserModes(userModes_, programModes_, found);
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
    output_.sendNow(undoBytes_);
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
    if (lent_ || gone_) {
        // Suspended: given back already. Gone: nothing reaches it.
    } else if (inBackground()) {
        giveBackFromTheBackground();
    } else {
        // What was typed for this program is not for the shell or the next one.
        tcflush(STDIN_FILENO, TCIFLUSH);
        // The cursor's place goes while the program's modes hold, so that
        // no output mode of the user's changes its bytes.
        LeftBehind left;
        std::string cursor;
        try {
            if (leaveTable) left = leftBehind(rows, {alternateScreen_, tooSmall, size().rows});
            if (left.cursorRow) cursor = expanded("cup", *left.cursorRow, 0) + (left.lineFeed ? "\n" : "");
        } catch (...) {
            left = {};  // out of memory: given back without the table
            cursor.clear();
        }
        undoAll(cursor);
        // Plain text under the user's own modes, as any program's output.
        output_.sendNow(left.text);
    }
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
    if (lent_) {
        // The modes found are the user's, as the user may have set them meanwhile.
        termios found{};
        if (tcgetattr(STDIN_FILENO, &found) == 0) userModes_ = found;
    } else {
        readUserChanges();
        output_.dropUnstarted();  // all of it is painted again
        output_.add(undoBytes_);
    }
    lent_ = false;
    setProgramModes();
    for (const Change& change : changes_) output_.add(change.redo);
    output_.flush();
}

TerminalCharacters TerminalSession::terminalCharacters() const
{
    return terminalCharactersOf(userModes_);
}

void TerminalSession::terminalLost()
{
    gone_ = true;
    output_.lose();
}

void TerminalSession::setProgramModes()
{
    const termios modes = programModes(userModes_);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    // As the terminal keeps them, to tell later what anyone changed.
    if (tcgetattr(STDIN_FILENO, &programModes_) != 0) programModes_ = modes;
    modesSet_ = true;
}
