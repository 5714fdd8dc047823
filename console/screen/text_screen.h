#pragma once

// screen/ owns what is shown: the screen's memory and its renderer (this
// file), the cursor's motions, the size notice, what is left on the
// terminal. It includes nothing of the console outside screen/, and writes
// nothing itself: it says in bytes what the terminal is to be sent.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/screen/cursor_motion.h"
#include "console/screen/screen_codes.h"
#include "console/screen/size_notice.h"

// The program's 80 x 25 screen of text, kept in a memory of its own, and
// drawn by the program itself over the terminal's codes: the terminal
// shows its top-left part. A resize, a suspend or a terminal smaller than
// 80 x 24 never loses what is on it: it is simply shown again. Nothing is
// ever written outside rows 1 to 24 and columns 1 to 79.
//
// The renderer keeps a second copy, of what the terminal shows, and the
// cursor's place there. Output costs what changes: drawing only changes the
// memory, and show() gives the bytes for the cells that differ from what is
// shown, with the fewest bytes of motion the terminal offers between them
// (cursor_motion.h), a row's blank end cleared at once (el) where that is
// shorter; so a digit typed is one byte. Where nothing changed it gives only
// the bells rung meanwhile, and where there are none, nothing.
//
// | show() after                  | sends                                     |
// |-------------------------------|-------------------------------------------|
// | the start, repaint(), a       | sgr0, csr, rmir and clear, then every row |
// |   resize                      |   that is not blank; the cursor by its    |
// |                               |   address                                 |
// | drawing                       | the cells changed                         |
// | a cursor moved or hidden      | its motion; civis or cnorm                |
// | a terminal too small          | clear and the notice of the size needed,  |
// |                               |   once; all again once it is large enough |
// | bell()                        | the bell, after the screen's change       |
class TextScreen {
public:
    static constexpr int ROWS = 25;
    static constexpr int COLUMNS = 80;

    TextScreen(ScreenCodes codes, TerminalSize size);

    void clear();
    // The cursor, 0-based; kept within the screen.
    void moveTo(int row, int column);
    int row() const { return row_; }
    int column() const { return column_; }
    void setCursorVisible(bool visible) { visible_ = visible; }
    // Writes at the cursor and moves it along; nothing past the writable part.
    void put(char c);
    // Rings the terminal's bell with the next show().
    void bell();

    // Appends to `bytes` what brings the terminal up to date with the
    // screen (or the notice of the size needed, when the terminal is too
    // small), then the bells.
    void show(std::string& bytes);
    // The terminal's size now: everything again at the next show() where
    // it has changed.
    void resize(TerminalSize size);
    // The terminal's screen may show anything (after a stop, or Ctrl-L):
    // everything again at the next show().
    void repaint();
    bool tooSmall() const;
    TerminalSize size() const { return size_; }
    // Rows 1 to 24 as text, for what is left on the terminal.
    std::vector<std::string> rows() const;

private:
    // Nothing is ever written outside rows 1 to 24 and columns 1 to 79.
    static constexpr int WRITABLE_ROWS = 24;
    static constexpr int WRITABLE_COLUMNS = 79;
    // Bells rung while they cannot go out are counted up to one a byte of a
    // read: what waits is bounded, not a log.
    static constexpr int MOST_BELLS = 4096;

    using Row = std::array<char, WRITABLE_COLUMNS>;

    void showNotice(std::string& bytes);
    // Attributes off, the whole screen the scrolling region, insert mode
    // off, then the screen blank.
    void clearTerminal(std::string& bytes) const;
    void showRow(int row, std::string& bytes);
    // The cells of `row` from `first` to before `last` that differ from
    // what is shown, sent; the cursor follows.
    void sendCells(int row, int first, int last, std::string& bytes, std::optional<Place>& cursor) const;
    void moveCursor(Place to, std::string& bytes, std::optional<Place>& cursor) const;
    void ringBells(std::string& bytes);
    void changedAll();

    ScreenCodes codes_;
    TerminalSize size_;
    std::array<Row, WRITABLE_ROWS> text_;
    std::array<Row, WRITABLE_ROWS> shown_;  // what the terminal shows
    // What changed on each row since it was last shown: the columns from
    // `first` to before `last`.
    struct Changed {
        int first = WRITABLE_COLUMNS;
        int last = 0;
    };
    std::array<Changed, WRITABLE_ROWS> changed_;
    int row_ = 0;
    int column_ = 0;
    bool visible_ = true;
    std::optional<Place> shownCursor_;  // nothing: not known
    std::optional<bool> shownVisible_;  // nothing: not known
    int bells_ = 0;
    bool fullRedraw_ = true;  // the terminal's screen may show anything
    bool noticeShown_ = false;
};
