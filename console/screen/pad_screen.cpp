#include "console/screen/pad_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "console/screen/size_notice.h"

namespace {

// Nothing is ever written outside rows 1 to 24 and columns 1 to 79.
constexpr int WRITABLE_ROWS = 24;
constexpr int WRITABLE_COLUMNS = 79;
// The smallest terminal that shows every row the program writes.
constexpr int NEEDED_ROWS = 24;
constexpr int NEEDED_COLUMNS = 80;

}  // namespace

PadScreen::PadScreen(std::string bell) : bell_(std::move(bell)), pad_(newpad(ROWS, COLUMNS))
{
    if (pad_ == nullptr) throw std::runtime_error("cannot set up the screen");
}

PadScreen::~PadScreen()
{
    delwin(pad_);
}

void PadScreen::clear()
{
    werase(pad_);
    row_ = 0;
    column_ = 0;
    changed_ = true;
}

void PadScreen::moveTo(int row, int column)
{
    row = std::clamp(row, 0, ROWS - 1);
    column = std::clamp(column, 0, COLUMNS - 1);
    if (row == row_ && column == column_) return;
    row_ = row;
    column_ = column;
    changed_ = true;
}

void PadScreen::put(char c)
{
    if (row_ < WRITABLE_ROWS && column_ < WRITABLE_COLUMNS)
        mvwaddch(pad_, row_, column_, static_cast<unsigned char>(c));
    ++column_;
    changed_ = true;
}

bool PadScreen::tooSmall() const
{
    return LINES < NEEDED_ROWS || COLS < NEEDED_COLUMNS;
}

void PadScreen::show()
{
    update();
    ringBells();  // after what the keys before them changed, as they were typed
}

void PadScreen::update()
{
    if (tooSmall()) {
        if (noticeDue_) showNotice();
        return;
    }
    noticeDue_ = true;
    if (!changed_ && !fullRedraw_) return;
    changed_ = false;
    if (fullRedraw_) {
        fullRedraw_ = false;
        werase(stdscr);
        wnoutrefresh(stdscr);
        touchwin(pad_);
    }
    // Where the cursor cannot be hidden it still stands on the screen's part.
    wmove(pad_, std::min(row_, WRITABLE_ROWS - 1), std::min(column_, WRITABLE_COLUMNS - 1));
    pnoutrefresh(pad_, 0, 0, 0, 0, std::min(LINES, ROWS) - 1, std::min(COLS, COLUMNS) - 1);
    doupdate();
}

void PadScreen::showNotice()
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

void PadScreen::ringBells()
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

void PadScreen::showResized()
{
    takeTerminalSize();
    fullRedraw_ = true;
    noticeDue_ = true;
}

void PadScreen::repaint()
{
    // The terminal may have been resized while another program had it:
    // its signal then went to that program.
    takeTerminalSize();
    clearok(curscr, TRUE);
    changed_ = true;
    noticeDue_ = true;
}

// Curses reads no keys here, so it learns of a resize only from us.
void PadScreen::takeTerminalSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
        fullRedraw_ = true;
        noticeDue_ = true;
    }
}

std::vector<std::string> PadScreen::rows() const
{
    std::vector<std::string> rows;
    for (int r = 0; r < WRITABLE_ROWS; ++r) {
        char line[COLUMNS + 1] = {};
        mvwinnstr(pad_, r, 0, line, COLUMNS);
        rows.emplace_back(line);
    }
    return rows;
}
