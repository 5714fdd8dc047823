#include "console/curses_console.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/character_decoder.h"
#include "console/console_errors.h"
#include "console/key_reader.h"
#include "console/number_entry.h"
#include "console/printable.h"
#include "console/screen_left_behind.h"
#include "console/signal_policy.h"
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
// Woken time after time for input that is not there: the terminal has
// stopped answering even if it still looks like one.
constexpr int EMPTY_READS_LIMIT = 50;
// What a byte that is no character of the locale is read as: one refused key.
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;
// What the numeric keypad sends in application mode. Curses would decode
// some of these by terminfo's position names, which stand on different keys
// for different terminal types; the key reader maps them by the code sent.
constexpr const char* KEYPAD_SEQUENCES[] = {
    "\033Op", "\033Oq", "\033Or", "\033Os", "\033Ot", "\033Ou", "\033Ov", "\033Ow", "\033Ox",
    "\033Oy", "\033On", "\033Ok", "\033Om", "\033OM", "\033Oj", "\033Oo", "\033Ol", "\033OX",
};

// Whether the descriptor was opened through /dev/tty, which stands for the
// controlling terminal whatever that is.
bool isControllingTerminalAlias(const struct stat& file)
{
    struct stat alias {};
    return stat("/dev/tty", &alias) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == alias.st_rdev;
}

// Whether the descriptor is the process's controlling terminal.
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

// A capability of the terminal, or empty when it has none.
std::string_view capability(const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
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

// How the terminal's mouse report goes on after the prefix curses knows.
KeyReader::MouseReport mouseReportForm()
{
    return capability("kmous").ends_with('<') ? KeyReader::MouseReport::Parameters
                                              : KeyReader::MouseReport::ThreeBytes;
}

// Capabilities go out through tputs, which carries out their padding
// (vt100's "$<2>"): written raw, the padding would be text on the screen.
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

// Sends the terminal's capability `name`, if it has it.
void sendCapability(const char* name)
{
    const std::string_view value = capability(name);
    if (!value.empty()) tputs(value.data(), 1, putToStdout);
}

// The bytes tputs sends for the capabilities `names`, for a place where
// tputs cannot be called (a signal handler).
std::string expandedCapabilities(std::span<const char* const> names)
{
    std::string bytes;
    expansionTarget = &bytes;
    for (const char* name : names) {
        const std::string_view value = capability(name);
        if (!value.empty()) tputs(value.data(), 1, putToExpansion);
    }
    expansionTarget = nullptr;
    return bytes;
}

// What puts the terminal's own modes back as they were: the program's
// screen left, keypad off, cursor shown, attributes off.
constexpr const char* SCREEN_MODES_UNDONE[] = {"rmcup", "rmkx", "cnorm", "sgr0"};

// An environment variable as it was found, to be put back.
class ExportedVariable {
public:
    explicit ExportedVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    void restore() const noexcept
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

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

// The one owner of the curses session and of the screen's contents.
struct CursesConsole::Session {
    SignalPolicy signals;  // first: blocks at once, and gives everything back last
    SCREEN* screen = nullptr;
    WINDOW* pad = nullptr;
    bool ended = false;
    int row = 0;  // cursor, 0-based
    int column = 0;
    bool fullRedraw = false;  // after a resize: repaint everything once
    int emptyReads = 0;
    KeyReader keys;
    // The pause that ends whatever is unfinished (see key_reader.h), and
    // when the last byte came.
    std::chrono::milliseconds keyPause{ESCAPE_DELAY_MS};
    std::chrono::steady_clock::time_point lastByte;
    CharacterDecoder characters;
    bool alternateScreen = false;  // smcup/rmcup: the program's screen goes when it leaves
    bool terminalGone = false;
    // Curses writes the real size into these; a program started next gets
    // them as they were.
    ExportedVariable exportedLines{"LINES"};
    ExportedVariable exportedColumns{"COLUMNS"};

    Session()
    {
        std::setlocale(LC_CTYPE, "");  // only characters; numbers never depend on the locale
        std::string term = checkedTerminalType();
        termios shellModes{};
        tcgetattr(STDIN_FILENO, &shellModes);
        // The size is the terminal's own, whatever LINES and COLUMNS say.
        use_tioctl(TRUE);
        screen = newterm(term.c_str(), stdout, stdin);
        if (screen == nullptr)
            throw std::runtime_error("cannot start the terminal '" + printable(term) + "'");
        try {
            setUp(shellModes);
        } catch (...) {
            end();
            delscreen(screen);
            throw;
        }
    }

    void setUp(const termios& shellModes)
    {
        if (std::getenv("ESCDELAY") == nullptr) set_escdelay(ESCAPE_DELAY_MS);
        cbreak();  // keys one at a time; Ctrl-C and Ctrl-Z still signal
        noecho();  // the entry echoes what it takes
        nonl();    // Return arrives as 13
        keysNotFlowControl();
        pad = newpad(SCREEN_ROWS, SCREEN_COLUMNS);
        if (pad == nullptr) throw std::runtime_error("cannot set up the screen");
        keypad(pad, TRUE);  // a function or cursor key is one key
        for (const char* sequence : KEYPAD_SEQUENCES) define_key(sequence, 0);
        keys = KeyReader(mouseReportForm());
        alternateScreen = !capability("smcup").empty() && !capability("rmcup").empty();
        wtimeout(pad, 0);  // reads never block inside curses: the key wait does
        keyPause = std::chrono::milliseconds(get_escdelay());
        signals.takeOver(expandedCapabilities(SCREEN_MODES_UNDONE), shellModes);
    }

    // Ctrl-S and Ctrl-Q are keys like any other: with the terminal's flow
    // control on, Ctrl-S would freeze the screen and look like a hang.
    static void keysNotFlowControl()
    {
        termios modes{};
        if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        def_prog_mode();  // the modes curses brings back after a suspend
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
        // Suspended, the terminal is given back already.
        if (isendwin()) {
        } else if (inBackground()) {
            giveBackFromTheBackground();
        } else {
            std::vector<std::string> rows;
            try {
                if (pad != nullptr && !terminalGone && terminalThere()) rows = screenRows();
            } catch (...) {
                rows.clear();  // out of memory: leave without the table rather than not at all
            }
            // What was typed for this program is not for the shell or the next one.
            if (!terminalGone) tcflush(STDIN_FILENO, TCIFLUSH);
            curs_set(1);
            endwin();
            // Whatever another program set meanwhile: plain text, cursor shown.
            if (!terminalGone) {
                sendCapability("sgr0");
                sendCapability("cnorm");
            }
            leaveScreenBehind(rows);
        }
        exportedLines.restore();
        exportedColumns.restore();
        signals.release();  // a program started next inherits what the program was given
    }

    // Stopped from outside and ended in the background: the terminal's
    // modes are the shell's now and stay so, but its screen modes (the
    // program's screen, the keypad, the cursor) are still the program's.
    // SIGTTOU held off, so that writing does not stop the process.
    void giveBackFromTheBackground() noexcept
    {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigset_t before;
        sigprocmask(SIG_BLOCK, &ttou, &before);
        for (const char* name : SCREEN_MODES_UNDONE) sendCapability(name);
        std::fflush(stdout);
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }

    // Another process group has the terminal: the shell, once this job was
    // stopped and put in the background.
    static bool inBackground()
    {
        const pid_t foreground = tcgetpgrp(STDIN_FILENO);
        return foreground > 0 && foreground != getpgrp();
    }

    // Ctrl-Z: the terminal given back as it was found, the process stopped,
    // and once continued the terminal taken again.
    void suspend()
    {
        endwin();
        std::fflush(stdout);
        if (!signals.stop(SIGTSTP)) goneAway();
        takeTerminalBack();
    }

    // After a stop: waits, stopped, while in the background; ends when a
    // signal that ends the program came meanwhile; otherwise puts the
    // terminal's modes and the whole screen right again, since the shell
    // set its own modes while the program was stopped. A stop the kernel
    // discards (no shell is left to continue an orphaned job) ends the
    // program as a terminal gone would: waiting on would spin.
    void takeTerminalBack()
    {
        for (;;) {
            if (const int signal = signals.pendingCaught()) throw Interrupted{signal};
            if (!inBackground()) break;
            if (!signals.stop(SIGTTOU)) goneAway();  // as a background job that touches the terminal is
        }
        repaint();
    }

    static bool terminalThere()
    {
        termios modes{};
        return tcgetattr(STDIN_FILENO, &modes) == 0;
    }

    std::vector<std::string> screenRows() const
    {
        std::vector<std::string> rows;
        for (int r = 0; r < WRITABLE_ROWS; ++r) {
            char line[SCREEN_COLUMNS + 1] = {};
            mvwinnstr(pad, r, 0, line, SCREEN_COLUMNS);
            rows.emplace_back(line);
        }
        return rows;
    }

    // After the terminal is given back: the screen as it last stood, where
    // leaving took it away (the alternate screen, or only the size notice
    // was shown); otherwise the cursor goes below it.
    void leaveScreenBehind(const std::vector<std::string>& rows) const
    {
        if (rows.empty()) return;
        if (alternateScreen || tooSmall()) {
            const std::string text = screenLeftBehind(rows);
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else {
            const int below = static_cast<int>(rowsLeftBehind(rows));
            tputs(tiparm(capability("cup").data(), std::min(below, LINES - 1), 0), 1, putToStdout);
            if (below >= LINES) std::fputc('\n', stdout);
        }
        std::fflush(stdout);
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
        // Where the cursor cannot be hidden it still stands on the screen's part.
        wmove(pad, std::min(row, WRITABLE_ROWS - 1), std::min(column, WRITABLE_COLUMNS - 1));
        pnoutrefresh(pad, 0, 0, 0, 0, std::min(LINES, SCREEN_ROWS) - 1, std::min(COLS, SCREEN_COLUMNS) - 1);
        doupdate();
    }

    // Woken for input that is not there: what a terminal that stopped
    // answering does.
    static bool nothingWaiting()
    {
        int waiting = 0;
        return ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0;
    }

    // The whole screen again, and the terminal's modes with it, whatever
    // another program wrote meanwhile: leaving curses and coming back puts
    // the attributes, the cursor, the scrolling region and the program's own
    // screen right again.
    void repaint()
    {
        if (!isendwin()) endwin();
        clearok(curscr, TRUE);
        show();
    }

    [[noreturn]] void goneAway()
    {
        terminalGone = true;
        throw TerminalGone();
    }

    void throwIfSignalled() const
    {
        if (const int signal = pendingSignal) throw Interrupted{signal};
    }

    // The next key that is complete in what has been read, or nothing when
    // no more input is waiting. Curses decodes the keys it knows; the
    // characters are decoded here, byte by byte, so that a byte that is no
    // character of the locale is one refused key and takes nothing with it.
    std::optional<Key> readAvailable()
    {
        for (;;) {
            const int code = wgetch(pad);
            if (code == ERR) return keys.idle();
            emptyReads = 0;
            lastByte = std::chrono::steady_clock::now();
            std::optional<Key> key;
            if (code == KEY_RESIZE) {
                fullRedraw = true;
                show();
            } else if (code == KEY_MOUSE) {
                keys.mouseReportStarted();
            } else if (code > UCHAR_MAX) {
                key = keys.decoded(decodeKey(code));
            } else if (keys.takesBytes()) {
                key = keys.character(static_cast<char32_t>(code));
            } else {
                key = decodedCharacter(static_cast<unsigned char>(code));
            }
            if (key) return key;
        }
    }

    std::optional<Key> decodedCharacter(unsigned char byte)
    {
        const bool begun = characters.pending();
        char32_t c = 0;
        switch (characters.take(byte, c)) {
        case CharacterDecoder::Result::Incomplete:
            return std::nullopt;
        case CharacterDecoder::Result::Invalid:
            if (begun) ungetch(byte);  // it may begin a character of its own
            return keys.character(REPLACEMENT_CHARACTER);
        case CharacterDecoder::Result::Character:
            break;
        }
        return keys.character(c);
    }

    // Sleeps until a key comes (or a resize, or a signal), using no
    // processor time. Ctrl-L is answered here: the dialogue never sees it.
    Key readKey()
    {
        for (;;) {
            throwIfSignalled();
            if (signals.stopRequested()) suspend();
            if (signals.continued()) takeTerminalBack();
            if (const auto key = readAvailable()) {
                if (key->kind != Key::Kind::Repaint) return *key;
                repaint();
                continue;
            }
            if (!terminalThere()) goneAway();
            // Something unfinished sleeps only until its pause ends it;
            // otherwise the sleep lasts until a key comes.
            timespec untilPause{};
            const timespec* timeout = nullptr;
            if (unfinished()) {
                const auto left = lastByte + keyPause - std::chrono::steady_clock::now();
                if (left <= std::chrono::nanoseconds::zero()) {
                    if (const auto key = pauseEnded()) return *key;
                    continue;
                }
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                untilPause = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
                timeout = &untilPause;
            }
            pollfd input{STDIN_FILENO, POLLIN, 0};
            // The signals the program acts on are let through only while asleep here.
            if (ppoll(&input, 1, timeout, signals.waitMask()) > 0 && nothingWaiting() &&
                ++emptyReads > EMPTY_READS_LIMIT)
                goneAway();
        }
    }

    // Part of a key has come and its end not yet.
    bool unfinished() const { return keys.inSequence() || characters.pending(); }

    // The pause has passed since the last byte: what was begun is one
    // refused key.
    std::optional<Key> pauseEnded()
    {
        if (!characters.pending()) return keys.pause();
        characters.reset();
        return keys.character(REPLACEMENT_CHARACTER);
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
    throw replaceProcess(name, candidates);
}
