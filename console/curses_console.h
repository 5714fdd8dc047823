#pragma once

#include <memory>

#include "console/console.h"

// The console on the user's terminal through curses. It owns the curses
// session: constructing it takes over the terminal (or throws a
// std::runtime_error that says why it cannot), destroying it gives the
// terminal back as it was.
//
// The 80 x 25 screen lives in an off-screen pad, and the terminal shows its
// top-left part; on a terminal smaller than 80 x 24 only a notice of the
// size needed is shown, and nothing on the screen is lost.
class CursesConsole final : public Console {
public:
    CursesConsole();
    ~CursesConsole() override;
    CursesConsole(const CursesConsole&) = delete;
    CursesConsole& operator=(const CursesConsole&) = delete;

    void clearScreen() override;
    void locate(std::optional<int> row, std::optional<int> column,
                std::optional<bool> cursorVisible) override;
    void printText(std::string_view text, bool lineEnd) override;
    void tabTo(int column) override;
    double readNumber(int room) override;
    Key waitKey() override;
    void beep() override;
    [[noreturn]] void startProgram(std::string_view name) override;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

// The key for a key code curses decoded with the keypad on (KEY_ENTER,
// KEY_BACKSPACE, a function or cursor key). Characters go to KeyReader.
Key decodeKey(int cursesCode);
