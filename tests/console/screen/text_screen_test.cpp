#include "console/screen/text_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "console/terminal/terminal_screen_codes.h"
#include "testing/terminal_database.h"

namespace {

// A terminal of `term`'s kind that renders what the screen sends: libvterm
// follows the xterm, Linux console and VT100 codes alike.
class Rendered {
public:
    Rendered() : vterm_(vterm_new(25, 80)), screen_(vterm_obtain_screen(vterm_))
    {
        vterm_set_utf8(vterm_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Rendered() { vterm_free(vterm_); }
    Rendered(const Rendered&) = delete;
    Rendered& operator=(const Rendered&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

    std::string row(int row) const
    {
        std::string text;
        for (int column = 0; column < 79; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            text += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
        }
        return text;
    }

    Place cursor() const
    {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
        return {pos.row, pos.col};
    }

private:
    VTerm* vterm_;
    VTermScreen* screen_;
};

// What the terminal shows after the bytes of one show() is the screen's
// text, and the cursor stands where the screen has it, whatever was drawn
// since: random drawing, repaints and clears, on terminal types whose codes
// differ (xterm has vpa, hpa and el, vt100 none of the first two).
TEST(TextScreen, TheTerminalShowsTheScreenAfterEveryShow)
{
    for (const char* term : {"xterm-256color", "linux", "vt100"}) {
        SCOPED_TRACE(term);
        const TerminalEntry entry(term);
        ASSERT_TRUE(entry.known());
        TextScreen screen(terminalScreenCodes(), {80, 25});
        Rendered terminal;
        std::mt19937 random(7);
        const auto any = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
        for (int step = 0; step < 400; ++step) {
            switch (any(12)) {
            case 0:
                screen.clear();
                break;
            case 1:
                screen.repaint();
                break;
            default:
                screen.moveTo(any(24), any(79));
                for (int n = any(12); n > 0; --n)
                    screen.put(any(3) == 0 ? ' ' : static_cast<char>('0' + any(10)));
            }
            std::string bytes;
            screen.show(bytes);
            terminal.feed(bytes);
            const auto rows = screen.rows();
            for (int row = 0; row < 24; ++row)
                ASSERT_EQ(terminal.row(row), rows[static_cast<std::size_t>(row)].substr(0, 79))
                    << "row " << row + 1 << " after step " << step;
            const Place cursor{std::min(screen.row(), 23), std::min(screen.column(), 78)};
            ASSERT_EQ(terminal.cursor(), cursor) << "after step " << step;
        }
    }
}

// Output costs what changes: a digit echoed is one byte, one taken back
// three (back, a blank, back), a cursor already in place nothing, and a
// row's blank end goes at once where clearing it is shorter.
TEST(TextScreen, EachChangeCostsOnlyItsOwnBytes)
{
    const TerminalEntry entry("xterm-256color");
    ASSERT_TRUE(entry.known());
    TextScreen screen(terminalScreenCodes(), {80, 25});
    std::string bytes;
    screen.moveTo(9, 1);
    screen.show(bytes);
    const auto shown = [&] {
        bytes.clear();
        screen.show(bytes);
        return bytes;
    };
    screen.put('1');
    EXPECT_EQ(shown(), "1");
    screen.put('2');
    screen.put('3');
    EXPECT_EQ(shown(), "23");
    screen.moveTo(9, 3);
    screen.put(' ');
    screen.moveTo(9, 3);
    EXPECT_EQ(shown(), "\b \b");
    EXPECT_EQ(shown(), "") << "nothing changed";
    for (const char c : std::string(" 12345678901234567890")) screen.put(c);
    shown();
    screen.moveTo(9, 0);
    for (int i = 0; i < 30; ++i) screen.put(' ');
    screen.moveTo(9, 0);
    EXPECT_EQ(shown(), "\r\x1b[K") << "the row's end cleared at once";
    screen.bell();
    screen.put('5');
    EXPECT_EQ(shown(), "5\a") << "the bell after the screen's change";
}

}  // namespace
