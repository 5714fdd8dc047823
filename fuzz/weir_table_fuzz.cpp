// Property: whatever is typed, the weir table dialogue writes nothing outside
// rows 1 to 24 and columns 1 to 79; every result line it writes has the
// template's 38 characters with the template's gaps blank, and leaves nothing
// else on its row; when a table ends, the footer and its rule stand on rows
// 23 and 24, the cursor is hidden, the weir rows above the last one entered
// hold result lines and those below it are blank.
//
// Input: each byte is one key (fuzz/byte_keys.h), typed into the entries
// and at the footer; the run ends when the input does or when the menu
// program would start.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "app/weir_table.h"
#include "console/console.h"
#include "console/entry/number_entry.h"
#include "fuzz/byte_keys.h"
#include "fuzz/property_check.h"
#include "testing/expected_screen.h"
#include "weir/result_row.h"

namespace {

using expected_screen::FOOTER;
using expected_screen::FOOTER_RULE;
constexpr int FOOTER_ROW = 23;
constexpr std::size_t COLUMNS = 80;

struct InputEnded {};
struct ProgramStarted {};

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// A result line: the template's length, blank where the template is, and a
// field of no blanks but its leading ones wherever the template has '#'.
bool isResultLine(std::string_view line)
{
    if (line.size() != ROW_TEMPLATE.size()) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool gap = ROW_TEMPLATE[i] == ' ';
        if (gap && line[i] != ' ') return false;
        // Inside a field a blank may only follow a blank or the field's start.
        if (!gap && line[i] == ' ' && i > 0 && ROW_TEMPLATE[i - 1] != ' ' && line[i - 1] != ' ') return false;
        if (!gap && (i + 1 == line.size() || ROW_TEMPLATE[i + 1] == ' ') && line[i] == ' ') return false;
    }
    return true;
}

// An 80 x 25 screen with the keys of the fuzzing input. It echoes an entry as
// the terminal console does, and checks each write as it happens.
class FuzzConsole final : public Console {
public:
    FuzzConsole(const std::uint8_t* data, std::size_t size) : next_(data), end_(data + size)
    {
        clearScreen();
    }

    void clearScreen() override
    {
        for (auto& line : screen_) line.assign(COLUMNS, ' ');
        row_ = 1;
        column_ = 1;
    }
    void locate(std::optional<int> row, std::optional<int> column, std::optional<bool> visible) override
    {
        if (row) row_ = *row;
        if (column) column_ = *column;
        if (visible) cursorVisible_ = *visible;
    }
    void printText(std::string_view text, bool lineEnd) override
    {
        const int row = row_;
        const int column = column_;
        for (const char c : text) put(c);
        if (column == 1 && row >= FIRST_DATA_ROW && row < FIRST_DATA_ROW + MAX_WEIRS && !isBlank(text)) {
            check(isResultLine(text), "a result line is laid out as the template", text);
            check(isBlank(line(row).substr(text.size())), "nothing else stands on a result line's row",
                  line(row));
        }
        if (lineEnd) {
            ++row_;
            column_ = 1;
        }
    }
    void tabTo(int column) override { column_ = column; }
    double readNumber(int room) override
    {
        const int startColumn = column_;
        lastEntryRow_ = row_;
        NumberEntry entry(room);
        for (;;) {
            const std::size_t before = entry.text().size();
            switch (entry.apply(nextKey())) {
            case NumberEntry::Result::Submitted:
                return entry.value();
            case NumberEntry::Result::Refused:
                break;
            case NumberEntry::Result::Taken:
                column_ = startColumn;
                for (const char c : entry.text()) put(c);
                if (entry.text().size() < before) {
                    put(' ');
                    --column_;
                }
                break;
            }
        }
    }
    Key waitKey() override
    {
        checkFinishedTable();
        return nextKey();
    }
    void beep() override {}
    [[noreturn]] void startProgram(std::string_view) override { throw ProgramStarted{}; }

private:
    std::string_view line(int row) const { return screen_[static_cast<std::size_t>(row - 1)]; }

    void put(char c)
    {
        check(row_ >= 1 && row_ <= 24 && column_ >= 1 && column_ <= 79,
              "nothing is written outside rows 1 to 24 and columns 1 to 79", std::string(1, c));
        screen_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
        ++column_;
    }

    Key nextKey()
    {
        if (next_ == end_) throw InputEnded{};
        return keyOfByte(*next_++);
    }

    void checkFinishedTable()
    {
        check(line(FOOTER_ROW).substr(0, FOOTER.size()) == FOOTER, "the footer stands on row 23",
              line(FOOTER_ROW));
        check(line(FOOTER_ROW + 1) == FOOTER_RULE + ' ', "the footer's rule stands on row 24",
              line(FOOTER_ROW + 1));
        check(!cursorVisible_, "the cursor is hidden at the footer");
        // The last row entered keeps what was typed when it ended the table
        // (zeros count as nothing given), or holds the tenth result line.
        for (int row = FIRST_DATA_ROW; row < lastEntryRow_; ++row) {
            const std::string_view text = line(row);
            check(isResultLine(text.substr(0, ROW_TEMPLATE.size())) &&
                      isBlank(text.substr(ROW_TEMPLATE.size())),
                  "each weir row above the last one entered is a result line", text);
        }
        for (int row = lastEntryRow_ + 1; row < FOOTER_ROW; ++row)
            check(isBlank(line(row)), "the rows between the table and the footer are blank", line(row));
    }

    std::array<std::string, 25> screen_;
    int row_ = 1;
    int column_ = 1;
    bool cursorVisible_ = false;
    int lastEntryRow_ = 0;
    const std::uint8_t* next_;
    const std::uint8_t* end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzConsole console(data, size);
    try {
        runWeirTable(console);
    } catch (const InputEnded&) {
    } catch (const ProgramStarted&) {
    } catch (const std::exception& e) {
        check(false, "the dialogue throws nothing of its own", e.what());
    }
    return 0;
}
