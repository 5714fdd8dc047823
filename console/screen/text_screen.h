#pragma once

// screen/ owns what is shown: the screen's memory and the cursor (this
// file), the size notice, what is left on the terminal. It includes nothing
// of the console outside screen/.

#include <array>
#include <string>
#include <vector>

// The program's 80 x 25 screen of text, kept in a memory of its own: the
// terminal shows its top-left part. A resize, a suspend or a terminal
// smaller than 80 x 24 never loses what is on it: it is simply shown again.
// Nothing is ever written outside rows 1 to 24 and columns 1 to 79.
//
// Output costs what changes: drawing only changes the memory, and show()
// hands curses the characters that changed since it last did, and has it
// update the terminal; where nothing changed it writes only the bells rung
// meanwhile, all in one write, and where there are none, nothing. (The
// bells go in a write of their own just after the screen's: curses offers
// no way to add bytes to its own.)
class TextScreen {
public:
    static constexpr int ROWS = 25;
    static constexpr int COLUMNS = 80;

    // `bell`: the bytes that ring the terminal's bell.
    explicit TextScreen(std::string bell);

    void clear();
    // The cursor, 0-based; kept within the screen.
    void moveTo(int row, int column);
    int row() const { return row_; }
    int column() const { return column_; }
    // Writes at the cursor and moves it along; nothing past the writable part.
    void put(char c);
    // Rings the terminal's bell with the next show().
    void bell() { ++bells_; }

    // Brings the terminal up to date with the screen, or shows only the
    // notice of the size needed when the terminal is too small, and rings
    // the bells.
    void show();
    // After a resize: curses told the terminal's new size, and everything
    // painted again at the next show().
    void showResized();
    // Everything again, at once, at the terminal's size, on a terminal whose
    // screen others may have written over: after a stop, or Ctrl-L, once
    // the terminal is taken back. At once: until curses draws again, it
    // counts the terminal as given back.
    void repaint();
    bool tooSmall() const;
    // Rows 1 to 24 as text, for what is left on the terminal.
    std::vector<std::string> rows() const;

private:
    // Nothing is ever written outside rows 1 to 24 and columns 1 to 79.
    static constexpr int WRITABLE_ROWS = 24;
    static constexpr int WRITABLE_COLUMNS = 79;

    // Tells curses the terminal's size where it has changed.
    void takeTerminalSize();
    void update();
    void showNotice();
    // The bells rung since the last show, in one write.
    void ringBells();

    std::string bell_;
    // What changed on each row since curses was last handed it: the columns
    // from `first` to before `last`.
    struct Changed {
        int first = WRITABLE_COLUMNS;
        int last = 0;
    };
    void changedAll();

    std::array<std::array<char, WRITABLE_COLUMNS>, WRITABLE_ROWS> text_;
    std::array<Changed, WRITABLE_ROWS> changed_;
    int row_ = 0;
    int column_ = 0;
    int bells_ = 0;            // rung and not yet sent
    bool cursorMoved_ = true;  // since the last show
    bool fullRedraw_ = true;   // the next show paints everything
    bool noticeDue_ = true;    // too small, the next show paints the notice
};
