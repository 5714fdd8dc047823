#pragma once

#include <array>
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/entry/number_entry.h"

// A console for the dialogue's tests: an 80 x 25 character screen, the
// cursor, and a script of what the user types. Each number entry takes the
// next text of the script (echoed at the cursor, as typed), each key wait the
// next key. When the script runs dry, or a script item of the wrong kind is
// asked for, it throws ScriptEnded, so a dialogue that asks once too often
// fails instead of hanging.
class ScriptedConsole final : public Console {
public:
    struct ScriptEnded : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    struct ProgramStarted {
        std::string name;
    };
    struct Entry {
        int row;
        int column;
        int room;
    };
    using Item = std::variant<std::string, Key>;

    explicit ScriptedConsole(std::vector<Item> script) : script_(script.begin(), script.end())
    {
        clearScreen();
    }

    void clearScreen() override
    {
        for (auto& line : screen_) line.assign(80, ' ');
        row_ = 1;
        column_ = 1;
        ++clears;
    }
    void locate(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) override
    {
        if (row) row_ = *row;
        if (column) column_ = *column;
        if (visible) cursorVisible = *visible;
    }
    void printText(std::string_view text, bool lineEnd) override
    {
        for (const char c : text) {
            if (row_ < 1 || row_ > 25 || column_ < 1 || column_ > 80)
                throw std::out_of_range("written off the screen");
            screen_[row_ - 1][column_ - 1] = c;
            ++column_;
        }
        if (lineEnd) {
            ++row_;
            column_ = 1;
        }
    }
    void tabTo(int column) override { column_ = column; }
    double readNumber(int room) override
    {
        entries.push_back({row_, column_, room});
        const std::string text = take<std::string>("a number entry");
        if (text.size() > static_cast<std::size_t>(room))
            throw std::length_error("entry longer than its room");
        printText(text, false);
        return text.empty() ? 0 : parseNumber(text).value();
    }
    Key waitKey() override
    {
        ++keyWaits;
        return take<Key>("a key");
    }
    void beep() override { ++beeps; }
    [[noreturn]] void startProgram(std::string_view name) override
    {
        throw ProgramStarted{std::string(name)};
    }

    // Row `row` (1-based), all 80 columns.
    const std::string& line(int row) const { return screen_.at(row - 1); }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool scriptDone() const { return script_.empty(); }

    bool cursorVisible = false;
    int beeps = 0;
    int clears = 0;
    int keyWaits = 0;
    std::vector<Entry> entries;

private:
    template <typename T>
    T take(const char* what)
    {
        if (script_.empty() || !std::holds_alternative<T>(script_.front()))
            throw ScriptEnded(std::string("the dialogue asked for ") + what);
        T item = std::get<T>(script_.front());
        script_.pop_front();
        return item;
    }

    std::array<std::string, 25> screen_;
    int row_ = 1;
    int column_ = 1;
    std::deque<Item> script_;
};
