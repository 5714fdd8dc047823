#include "console/curses_console.h"

#include <curses.h>

#include <cstdlib>

#include "console/console_loop.h"
#include "console/entry/number_entry.h"
#include "console/input/key_source.h"
#include "console/screen/text_screen.h"
#include "console/terminal/job_control.h"
#include "console/terminal/start_program.h"
#include "console/terminal/terminal_session.h"

struct CursesConsole::Parts {
    TerminalSession session;  // first: the terminal is taken before anything is drawn, given back last
    TextScreen screen{session.bellOfTerminal()};
    JobControl jobs{session, session.signals()};
    KeySource keys{session.takeInputParser()};
    ConsoleLoop loop{session, screen, jobs, keys};

    // Gives the terminal back, the table left on it.
    void leave() noexcept
    {
        // Stays empty when the table cannot be left; giveBack runs either way.
        std::vector<std::string> rows;
        try {
            if (session.canLeaveTable()) rows = screen.rows();
        } catch (...) {
            rows.clear();  // out of memory: leave without the table rather than not at all
        }
        session.giveBack(rows, screen.tooSmall());
    }
};

CursesConsole::CursesConsole() : parts_(std::make_unique<Parts>()) {}

CursesConsole::~CursesConsole()
{
    parts_->leave();
}

void CursesConsole::clearScreen()
{
    parts_->screen.clear();
}

void CursesConsole::locate(std::optional<int> row, std::optional<int> column,
                           std::optional<bool> cursorVisible)
{
    TextScreen& screen = parts_->screen;
    screen.moveTo(row ? *row - 1 : screen.row(), column ? *column - 1 : screen.column());
    if (cursorVisible) curs_set(*cursorVisible ? 1 : 0);  // a terminal that cannot hide it keeps it
}

void CursesConsole::printText(std::string_view text, bool lineEnd)
{
    TextScreen& screen = parts_->screen;
    for (const char c : text) screen.put(c);
    if (lineEnd) screen.moveTo(screen.row() + 1, 0);
}

void CursesConsole::tabTo(int column)
{
    parts_->screen.moveTo(parts_->screen.row(), column - 1);
}

double CursesConsole::readNumber(int room)
{
    TextScreen& screen = parts_->screen;
    const int row = screen.row();
    const int startColumn = screen.column();
    NumberEntry entry(room);
    // The entry's echo, from where it started.
    const auto echo = [&](std::size_t before) {
        screen.moveTo(row, startColumn);
        for (const char c : entry.text()) screen.put(c);
        if (entry.text().size() < before) {
            screen.put(' ');  // wipe the character taken back
            screen.moveTo(row, screen.column() - 1);
        }
    };
    for (;;) {
        const std::size_t before = entry.text().size();
        const ConsoleLoop::Input input = parts_->loop.waitInput();
        const Key* key = std::get_if<Key>(&input);
        const Paste* paste = std::get_if<Paste>(&input);
        switch (key != nullptr ? entry.apply(*key) : entry.paste(paste->text, paste->whole)) {
        case NumberEntry::Result::Submitted:
            echo(before);  // a pasted line shows what it typed
            return entry.value();
        case NumberEntry::Result::Refused:
            beep();
            break;
        case NumberEntry::Result::Taken:
            echo(before);
            break;
        }
    }
}

Key CursesConsole::waitKey()
{
    return parts_->loop.waitKey();
}

void CursesConsole::beep()
{
    parts_->screen.bell();
}

void CursesConsole::startProgram(std::string_view name)
{
    const char* path = std::getenv("PATH");
    const auto candidates = programCandidates(name, ownDirectory(), path != nullptr ? path : "");
    // A replaced process runs no destructors, so the terminal must go back first. Control returns
    // only when the replacement fails, and the result is then thrown.
    parts_->leave();
    throw replaceProcess(name, candidates);
}
