#pragma once

#include <memory>

#include "console/console.h"

// The console on the user's terminal: the signals, the terminal's owner,
// the screen and the key source, composed. Constructing it takes over the
// terminal (or throws a std::runtime_error that says why it cannot);
// destroying it gives the terminal back as it was, the table left on it.
class TerminalConsole final : public Console {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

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
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
