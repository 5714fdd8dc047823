#include "console/screen/text_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "console/screen/size_notice.h"

namespace {

// The smallest terminal that shows every row the program writes.
constexpr int NEEDED_ROWS = 24;
constexpr int NEEDED_COLUMNS = 80;

}  // namespace

TextScreen::TextScreen(std::string bell) : bell_(std::move(bell))
{
    for (auto& line : text_) line.fill(' ');
}

void TextScreen::clear()
{
    for (auto& line : text_) line.fill(' ');
    changedAll();
    row_ = 0;
    column_ = 0;
    cursorMoved_ = true;
}

void TextScreen::moveTo(int row, int column)
{
    row = std::clamp(row, 0, ROWS - 1);
    column = std::clamp(column, 0, COLUMNS - 1);
    if (row == row_ && column == column_) return;
    row_ = row;
    column_ = column;
    cursorMoved_ = true;
}

void TextScreen::put(char c)
{
    if (row_ < WRITABLE_ROWS && column_ < WRITABLE_COLUMNS && text_[row_][column_] != c) {
        text_[row_][column_] = c;
        Changed& changed = changed_[row_];
        changed.first = std::min(changed.first, column_);
        changed.last = std::max(changed.last, column_ + 1);
    }
    ++column_;
    cursorMoved_ = true;
}

bool TextScreen::tooSmall() const
{
    return LINES < NEEDED_ROWS || COLS < NEEDED_COLUMNS;
}

void TextScreen::show()
{
    update();
    ringBells();  // after what the keys before them changed, as they were typed
}

void TextScreen::update()
{
    if (tooSmall()) {
        if (noticeDue_) showNotice();
        return;
    }
    noticeDue_ = true;
    if (fullRedraw_) {
        fullRedraw_ = false;
        werase(stdscr);
        changedAll();
    }
    bool anything = cursorMoved_;
    for (int r = 0; r < WRITABLE_ROWS; ++r) {
        Changed& changed = changed_[r];
        if (changed.first >= changed.last) continue;
        mvwaddnstr(stdscr, r, changed.first, text_[r].data() + changed.first, changed.last - changed.first);
        changed = {};
        anything = true;
    }
    if (!anything) return;
    cursorMoved_ = false;
    // Where the cursor cannot be hidden it still stands on the screen's part.
    wmove(stdscr, std::min(row_, WRITABLE_ROWS - 1), std::min(column_, WRITABLE_COLUMNS - 1));
    wrefresh(stdscr);
}

void TextScreen::changedAll()
{
    changed_.fill({0, WRITABLE_COLUMNS});
}

void TextScreen::showNotice()
{
    noticeDue_ = false;
    // Within what the terminal has and within the full screen's writable
    // part: the last column is left alone here as well.
    const TerminalSize room{std::min(COLS - 1, WRITABLE_COLUMNS), std::min(LINES, WRITABLE_ROWS)};
    const auto notice = sizeNotice({NEEDED_COLUMNS, NEEDED_ROWS}, {COLS, LINES}, room);
    werase(stdscr);
    for (std::size_t line = 0; line < notice.size(); ++line)
        mvwaddstr(stdscr, static_cast<int>(line), 0, notice[line].c_str());
    wrefresh(stdscr);
    fullRedraw_ = true;
}

void TextScreen::ringBells()
{
    if (bells_ == 0) return;
    std::string bytes;
    for (; bells_ > 0; --bells_) bytes += bell_;
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
        if (written <= 0) return;  // a terminal that has gone hears no bell
        at += static_cast<std::size_t>(written);
    }
}

void TextScreen::showResized()
{
    takeTerminalSize();
    fullRedraw_ = true;
    noticeDue_ = true;
}

void TextScreen::repaint()
{
    // The terminal may have been resized while another program had it:
    // its signal then went to that program.
    takeTerminalSize();
    clearok(curscr, TRUE);
    cursorMoved_ = true;
    noticeDue_ = true;
    update();
}

// Curses reads no keys here, so it learns of a resize only from us.
void TextScreen::takeTerminalSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
        fullRedraw_ = true;
        noticeDue_ = true;
    }
}

std::vector<std::string> TextScreen::rows() const
{
    std::vector<std::string> rows;
    for (const auto& line : text_) rows.emplace_back(line.data(), line.size());
    return rows;
}
