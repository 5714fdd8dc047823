#include "console/terminal_console.h"

#include <cstdlib>

#include "console/console_errors.h"
#include "console/console_loop.h"
#include "console/entry/number_entry.h"
#include "console/input/key_source.h"
#include "console/process/signal_policy.h"
#include "console/process/start_program.h"
#include "console/screen/text_screen.h"
#include "console/terminal/terminal_session.h"

struct TerminalConsole::Parts {
    SignalPolicy signals;     // first: held from the start, given back last
    TerminalSession session;  // the terminal is taken before anything is drawn
    TextScreen screen{session.screenCodes(), session.size()};
    KeySource keys{session.takeInputParser(), session.inputDescriptor()};
    ConsoleLoop loop{session, signals, screen, keys};

    // Gives the terminal back, the table left on it.
    void leave() noexcept
    {
        std::vector<std::string> rows;
        try {
            if (session.canLeaveTable()) rows = screen.rows();
        } catch (...) {
            rows.clear();  // out of memory: leave without the table rather than not at all
        }
        session.giveBack(rows, screen.tooSmall());
        signals.release();  // a program started next inherits what the program was given
    }
};

TerminalConsole::TerminalConsole() : parts_(std::make_unique<Parts>()) {}

TerminalConsole::~TerminalConsole()
{
    parts_->leave();
}

void TerminalConsole::clearScreen()
{
    parts_->screen.clear();
}

void TerminalConsole::locate(std::optional<int> row, std::optional<int> column,
                             std::optional<bool> cursorVisible)
{
    TextScreen& screen = parts_->screen;
    screen.moveTo(row ? *row - 1 : screen.row(), column ? *column - 1 : screen.column());
    if (cursorVisible) screen.setCursorVisible(*cursorVisible);  // a terminal that cannot hide it keeps it
}

void TerminalConsole::printText(std::string_view text, bool lineEnd)
{
    TextScreen& screen = parts_->screen;
    for (const char c : text) screen.put(c);
    if (lineEnd) screen.moveTo(screen.row() + 1, 0);
}

void TerminalConsole::tabTo(int column)
{
    parts_->screen.moveTo(parts_->screen.row(), column - 1);
}

double TerminalConsole::readNumber(int room)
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

Key TerminalConsole::waitKey()
{
    return parts_->loop.waitKey();
}

void TerminalConsole::beep()
{
    parts_->screen.bell();
}

void TerminalConsole::startProgram(std::string_view name)
{
    const char* path = std::getenv("PATH");
    const auto candidates = programCandidates(name, ownDirectory(), path != nullptr ? path : "");
    parts_->leave();
    const StartFailure failure = replaceProcess(name, candidates);
    throw ProgramNotStarted(std::string(name), failure.reason, failure.exitStatus);
}
