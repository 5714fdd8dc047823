#include "console/curses_console.h"

#define NCURSES_WIDECHAR 1  // get_wch: keys as characters of the locale's encoding
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "console/console_errors.h"
#include "console/key_reader.h"
#include "console/number_entry.h"
#include "console/signal_flag.h"
#include "console/start_program.h"

namespace {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
// Nothing is ever written outside rows 1 to 24 and columns 1 to 79.
constexpr int WRITABLE_ROWS = 24;
constexpr int WRITABLE_COLUMNS = 79;
// The smallest terminal that shows every row the program writes.
constexpr int NEEDED_ROWS = 24;
constexpr int NEEDED_COLUMNS = 80;
// Escape alone is a key at once, not after curses' default second.
constexpr int ESCAPE_DELAY_MS = 25;
// Input said to be waiting that curses then cannot read, time after time,
// means the terminal has stopped answering even if it still looks like one.
constexpr int EMPTY_READS_LIMIT = 50;
// What the numeric keypad sends in application mode. Curses would decode
// some of these by terminfo's position names, which stand on different keys
// for different terminal types; the key reader maps them by the code sent.
constexpr const char* KEYPAD_SEQUENCES[] = {
    "\033Op", "\033Oq", "\033Or", "\033Os", "\033Ot", "\033Ou", "\033Ov", "\033Ow", "\033Ox",
    "\033Oy", "\033On", "\033Ok", "\033Om", "\033OM", "\033Oj", "\033Oo", "\033Ol", "\033OX",
};

// A name from outside, safe to print: control characters shown as '?'.
std::string printable(std::string_view text)
{
    std::string out;
    for (const char c : text) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
    return out;
}

// The terminal type, checked before curses writes anything: known to the
// terminal database and able to move the cursor.
std::string checkedTerminalType()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw std::runtime_error("TERM is not set");
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK)
        throw std::runtime_error("unknown terminal type '" + printable(term) + "' (TERM)");
    const char* cursorAddress = tigetstr("cup");
    const bool canMove = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!canMove)
        throw std::runtime_error("terminal type '" + printable(term) + "' (TERM) cannot move the cursor");
    return term;
}

}  // namespace

Key decodeKey(int cursesCode)
{
    switch (cursesCode) {
    case KEY_ENTER:
        return {Key::Kind::Return};
    case KEY_BACKSPACE:
        return {Key::Kind::Backspace};
    default:
        return {Key::Kind::Other};
    }
}

namespace {

// How the terminal's mouse report goes on after the prefix curses knows.
KeyReader::MouseReport mouseReportForm()
{
    const char* prefix = tigetstr("kmous");
    const bool known = prefix != nullptr && prefix != reinterpret_cast<char*>(-1) && *prefix != '\0';
    return known && std::string_view(prefix).ends_with('<') ? KeyReader::MouseReport::Parameters
                                                            : KeyReader::MouseReport::ThreeBytes;
}

}  // namespace

// The one owner of the curses session and of the screen's contents.
struct CursesConsole::Session {
    SCREEN* screen = nullptr;
    WINDOW* pad = nullptr;
    bool ended = false;
    int row = 0;  // cursor, 0-based
    int column = 0;
    bool fullRedraw = false;  // after a resize: repaint everything once
    int emptyReads = 0;
    KeyReader keys;
    // The signal mask outside the session. The terminating signals are
    // blocked except while waiting for a key, so that one arriving just
    // before the wait still wakes it.
    sigset_t savedMask{};

    Session()
    {
        sigprocmask(SIG_SETMASK, nullptr, &savedMask);
        std::setlocale(LC_CTYPE, "");  // only characters; numbers never depend on the locale
        std::string term = checkedTerminalType();
        screen = newterm(term.c_str(), stdout, stdin);
        if (screen == nullptr)
            throw std::runtime_error("cannot start the terminal '" + printable(term) + "'");
        if (std::getenv("ESCDELAY") == nullptr) set_escdelay(ESCAPE_DELAY_MS);
        cbreak();  // keys one at a time; Ctrl-C and Ctrl-Z still signal
        noecho();  // the entry echoes what it takes
        nonl();    // Return arrives as 13
        pad = newpad(SCREEN_ROWS, SCREEN_COLUMNS);
        if (pad == nullptr) {
            end();
            delscreen(screen);
            throw std::runtime_error("cannot set up the screen");
        }
        keypad(pad, TRUE);  // a function or cursor key is one key
        for (const char* sequence : KEYPAD_SEQUENCES) define_key(sequence, 0);
        keys = KeyReader(mouseReportForm());
        wtimeout(pad, 0);  // reads never block inside curses: the key wait does
        catchTerminatingSignals();
        const sigset_t blocked = terminatingSignals();
        sigprocmask(SIG_BLOCK, &blocked, &savedMask);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ~Session()
    {
        end();
        if (pad != nullptr) delwin(pad);
        delscreen(screen);
    }

    // Gives the terminal back: cursor shown, modes as they were.
    void end() noexcept
    {
        if (ended) return;
        ended = true;
        curs_set(1);
        endwin();
        sigprocmask(SIG_SETMASK, &savedMask, nullptr);  // a program started next inherits it
    }

    bool tooSmall() const { return LINES < NEEDED_ROWS || COLS < NEEDED_COLUMNS; }

    // Brings the terminal up to date with the screen.
    void show()
    {
        if (tooSmall()) {
            const std::string notice = "weirs needs a terminal of " + std::to_string(NEEDED_COLUMNS) + " x " +
                                       std::to_string(NEEDED_ROWS) + "; this one is " + std::to_string(COLS) +
                                       " x " + std::to_string(LINES);
            werase(stdscr);
            mvwaddnstr(stdscr, 0, 0, notice.c_str(), std::max(COLS - 1, 0));
            wrefresh(stdscr);
            fullRedraw = true;
            return;
        }
        if (fullRedraw) {
            fullRedraw = false;
            werase(stdscr);
            wnoutrefresh(stdscr);
            touchwin(pad);
        }
        wmove(pad, row, column);
        pnoutrefresh(pad, 0, 0, 0, 0, std::min(LINES, SCREEN_ROWS) - 1, std::min(COLS, SCREEN_COLUMNS) - 1);
        doupdate();
    }

    void throwIfSignalled() const
    {
        if (const int signal = pendingSignal) throw Interrupted{signal};
    }

    // The next key that is complete in what has been read, or nothing when
    // no more input is waiting.
    std::optional<Key> readAvailable()
    {
        for (;;) {
            wint_t c = 0;
            const int kind = wget_wch(pad, &c);
            if (kind == ERR) return keys.idle();
            emptyReads = 0;
            std::optional<Key> key;
            if (kind != KEY_CODE_YES) {
                key = keys.character(static_cast<char32_t>(c));
            } else if (c == KEY_RESIZE) {
                fullRedraw = true;
                show();
            } else if (c == KEY_MOUSE) {
                keys.mouseReportStarted();
            } else {
                key = keys.decoded(decodeKey(static_cast<int>(c)));
            }
            if (key) return key;
        }
    }

    // Sleeps until a key comes (or a resize, or a signal), using no
    // processor time. Ctrl-L is answered here: the dialogue never sees it.
    Key readKey()
    {
        for (;;) {
            throwIfSignalled();
            if (const auto key = readAvailable()) {
                if (key->kind != Key::Kind::Repaint) return *key;
                clearok(curscr, TRUE);
                show();
                continue;
            }
            termios modes{};
            if (tcgetattr(STDIN_FILENO, &modes) != 0) throw TerminalGone();
            pollfd input{STDIN_FILENO, POLLIN, 0};
            // The terminating signals are let through only while asleep here.
            if (ppoll(&input, 1, nullptr, &savedMask) > 0 && ++emptyReads > EMPTY_READS_LIMIT)
                throw TerminalGone();
        }
    }

    Key waitKey()
    {
        show();
        for (;;) {
            const Key key = readKey();
            if (!tooSmall()) return key;
            ::beep();
        }
    }

    void put(char c)
    {
        if (row < WRITABLE_ROWS && column < WRITABLE_COLUMNS)
            mvwaddch(pad, row, column, static_cast<unsigned char>(c));
        ++column;
    }
};

CursesConsole::CursesConsole() : session_(std::make_unique<Session>()) {}

CursesConsole::~CursesConsole() = default;

void CursesConsole::clearScreen()
{
    werase(session_->pad);
    session_->row = 0;
    session_->column = 0;
}

void CursesConsole::locate(std::optional<int> row, std::optional<int> column,
                           std::optional<bool> cursorVisible)
{
    if (row) session_->row = std::clamp(*row, 1, SCREEN_ROWS) - 1;
    if (column) session_->column = std::clamp(*column, 1, SCREEN_COLUMNS) - 1;
    if (cursorVisible) curs_set(*cursorVisible ? 1 : 0);  // a terminal that cannot hide it keeps it
}

void CursesConsole::printText(std::string_view text, bool lineEnd)
{
    for (const char c : text) session_->put(c);
    if (lineEnd) {
        session_->row = std::min(session_->row + 1, SCREEN_ROWS - 1);
        session_->column = 0;
    }
}

void CursesConsole::tabTo(int column)
{
    session_->column = std::clamp(column, 1, SCREEN_COLUMNS) - 1;
}

double CursesConsole::readNumber(int room)
{
    Session& s = *session_;
    const int startColumn = s.column;
    NumberEntry entry(room);
    for (;;) {
        const std::size_t before = entry.text().size();
        switch (entry.apply(s.waitKey())) {
        case NumberEntry::Result::Submitted:
            return entry.value();
        case NumberEntry::Result::Refused:
            beep();
            break;
        case NumberEntry::Result::Taken:
            s.column = startColumn;
            for (const char c : entry.text()) s.put(c);
            if (entry.text().size() < before) {
                s.put(' ');  // wipe the character taken back
                --s.column;
            }
            break;
        }
    }
}

Key CursesConsole::waitKey()
{
    return session_->waitKey();
}

void CursesConsole::beep()
{
    ::beep();
}

void CursesConsole::startProgram(std::string_view name)
{
    const char* path = std::getenv("PATH");
    const auto candidates = programCandidates(name, ownDirectory(), path != nullptr ? path : "");
    session_->end();
    const StartFailure failure = replaceProcess(name, candidates);
    throw ProgramNotStarted(std::string(name), failure.reason, failure.exitStatus);
}
