#include "console/screen/text_screen.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// The smallest terminal that shows every row the program writes.
constexpr TerminalSize NEEDED{80, 24};

// Where the terminal has no clear, what it shows is not known: no cell
// counts as shown, so that every one is written.
constexpr char UNKNOWN_CELL = '\0';

}  // namespace

TextScreen::TextScreen(ScreenCodes codes, TerminalSize size) : codes_(std::move(codes)), size_(size)
{
    for (auto& line : text_) line.fill(' ');
    shown_ = text_;
}

void TextScreen::clear()
{
    for (auto& line : text_) line.fill(' ');
    changedAll();
    row_ = 0;
    column_ = 0;
}

void TextScreen::moveTo(int row, int column)
{
    row_ = std::clamp(row, 0, ROWS - 1);
    column_ = std::clamp(column, 0, COLUMNS - 1);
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
}

void TextScreen::bell()
{
    bells_ = std::min(bells_ + 1, MOST_BELLS);
}

bool TextScreen::tooSmall() const
{
    return size_.rows < NEEDED.rows || size_.columns < NEEDED.columns;
}

void TextScreen::show(std::string& bytes)
{
    if (tooSmall()) {
        if (!noticeShown_) showNotice(bytes);
        ringBells(bytes);
        return;
    }
    if (std::exchange(noticeShown_, false)) fullRedraw_ = true;
    if (std::exchange(fullRedraw_, false)) {
        clearTerminal(bytes);
        for (auto& line : shown_) line.fill(codes_.clear.empty() ? UNKNOWN_CELL : ' ');
        if (!codes_.clear.empty()) shownCursor_ = Place{0, 0};
        changedAll();
    }
    // Hidden before the drawing, shown after it: never seen on its way.
    const bool visibilityDue = !shownVisible_ || *shownVisible_ != visible_;
    if (visibilityDue && !visible_) bytes += codes_.cursorHidden;
    for (int r = 0; r < WRITABLE_ROWS; ++r)
        if (changed_[r].first < changed_[r].last) showRow(r, bytes);
    // Where the cursor cannot be hidden it still stands on the screen's part.
    moveCursor({std::min(row_, WRITABLE_ROWS - 1), std::min(column_, WRITABLE_COLUMNS - 1)}, bytes,
               shownCursor_);
    if (visibilityDue && visible_) bytes += codes_.cursorNormal;
    shownVisible_ = visible_;
    ringBells(bytes);
}

void TextScreen::showRow(int row, std::string& bytes)
{
    const auto [first, last] = std::exchange(changed_[row], {});
    const Row& text = text_[row];
    Row& shown = shown_[row];
    std::string cells;
    std::optional<Place> cellsCursor = shownCursor_;
    sendCells(row, first, last, cells, cellsCursor);
    // Or: the cells before the row's blank end, then the rest cleared at
    // once, from that end or from the first cell that differs after it.
    const auto blankEnd = static_cast<int>(
        std::find_if(text.rbegin(), text.rend(), [](char c) { return c != ' '; }).base() - text.begin());
    int firstDiffering = std::max(first, blankEnd);
    while (firstDiffering < last && text[firstDiffering] == shown[firstDiffering]) ++firstDiffering;
    std::optional<int> clearedFrom;
    if (!codes_.clearToEnd.empty() && firstDiffering < last) {
        for (const int from : {blankEnd, firstDiffering}) {
            std::string cleared;
            std::optional<Place> clearedCursor = shownCursor_;
            sendCells(row, first, std::max(first, from), cleared, clearedCursor);
            moveCursor({row, from}, cleared, clearedCursor);
            cleared += codes_.clearToEnd;
            if (cleared.size() < cells.size()) {
                cells = std::move(cleared);
                cellsCursor = clearedCursor;
                clearedFrom = from;
            }
        }
    }
    bytes += cells;
    shownCursor_ = cellsCursor;
    const int kept = clearedFrom ? std::max(first, *clearedFrom) : last;
    std::copy(text.begin() + first, text.begin() + kept, shown.begin() + first);
    if (clearedFrom) std::fill(shown.begin() + *clearedFrom, shown.end(), ' ');
}

void TextScreen::sendCells(int row, int first, int last, std::string& bytes,
                           std::optional<Place>& cursor) const
{
    for (int x = first; x < last; ++x) {
        if (text_[row][x] == shown_[row][x]) continue;
        moveCursor({row, x}, bytes, cursor);
        bytes += text_[row][x];
        cursor = Place{row, x + 1};
    }
}

// The cells a motion may write again on its way are the screen's text:
// where it differs from what is shown, it is what is to be shown.
void TextScreen::moveCursor(Place to, std::string& bytes, std::optional<Place>& cursor) const
{
    const Row& text = text_[to.row];
    bytes += cursorMotion(codes_, cursor, to, std::string_view(text.data(), text.size()));
    cursor = to;
}

void TextScreen::showNotice(std::string& bytes)
{
    noticeShown_ = true;
    fullRedraw_ = true;
    // Within what the terminal has and within the full screen's writable
    // part: the last column is left alone here as well.
    const TerminalSize room{std::min(size_.columns - 1, WRITABLE_COLUMNS),
                            std::min(size_.rows, WRITABLE_ROWS)};
    const auto notice = sizeNotice(NEEDED, size_, room);
    clearTerminal(bytes);
    std::optional<Place> cursor;
    if (!codes_.clear.empty()) cursor = Place{0, 0};
    const std::string blank(WRITABLE_COLUMNS, ' ');
    for (std::size_t line = 0; line < notice.size(); ++line) {
        const Place start{static_cast<int>(line), 0};
        bytes += cursorMotion(codes_, cursor, start, blank);
        bytes += notice[line];
        cursor = Place{start.row, static_cast<int>(notice[line].size())};
    }
    shownCursor_ = cursor;
}

// Whatever another program left set that would carry the text elsewhere:
// attributes, a scrolling region (a line feed that scrolls part of the
// screen), insert mode (characters that push the row along).
void TextScreen::clearTerminal(std::string& bytes) const
{
    bytes += codes_.plain;
    if (codes_.parametrised)
        bytes += codes_.parametrised(ScreenCodes::Parametrised::ScrollRegion, 0, size_.rows - 1);
    bytes += codes_.insertOff;
    bytes += codes_.clear;
}

void TextScreen::ringBells(std::string& bytes)
{
    for (; bells_ > 0; --bells_) bytes += codes_.bell;
}

void TextScreen::changedAll()
{
    changed_.fill({0, WRITABLE_COLUMNS});
}

void TextScreen::resize(TerminalSize size)
{
    size_ = size;
    repaint();
}

void TextScreen::repaint()
{
    fullRedraw_ = true;
    noticeShown_ = false;
    shownCursor_.reset();
    shownVisible_.reset();
}

std::vector<std::string> TextScreen::rows() const
{
    std::vector<std::string> rows;
    for (const auto& line : text_) rows.emplace_back(line.data(), line.size());
    return rows;
}
