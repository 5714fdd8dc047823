// The least a curses program can do for this screen, as the yardstick for
// weirs' own interactive figures: the same first screen drawn with plain
// curses on the standard screen, digits echoed and taken back, a solved row
// rewritten, the footer waited at. No other editing, no checks, no signals,
// no resizing. Keys
// are characters of the locale's encoding, as in any curses program that
// reads more than ASCII.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "weir/result_row.h"
#include "weir/weir_equation.h"

int main()
{
    std::setlocale(LC_CTYPE, "");
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    curs_set(1);
    mvaddstr(0, 37, "WEIRS");
    mvaddstr(2, 0, "Enter up to 10 weirs.");
    mvaddstr(3, 0, "Enter <Return> only for flowrate and length to end.");
    mvaddstr(6, 0, "FLOWRATE     LENGTH    COEFF      HEAD");
    mvaddstr(7, 0, " (CFS)        (FT)      (-)       (FT)");
    mvaddstr(8, 0, std::string(41, '-').c_str());
    const int columns[] = {1, 14, 24, 35};
    int row = 9;
    int field = 0;
    double values[4] = {};
    std::string typed;
    move(row, columns[field]);
    for (;;) {
        wint_t key = 0;
        get_wch(&key);
        if ((key >= '0' && key <= '9') || key == '.') {
            typed += static_cast<char>(key);
            addch(static_cast<chtype>(key));
            continue;
        }
        if ((key == KEY_BACKSPACE || key == 127 || key == 8) && !typed.empty()) {
            typed.pop_back();
            addstr("\b \b");
            continue;
        }
        if (key != '\r') continue;
        values[field++] = std::strtod(typed.c_str(), nullptr);
        typed.clear();
        if (field == 2 && values[0] == 0 && values[1] == 0) break;
        if (field == 3 && values[0] != 0 && values[1] != 0 && values[2] != 0) field = 4;
        if (field == 4) {
            WeirRow weir{values[0], values[1], values[2], values[3]};
            solveWeirRow(weir);
            mvaddstr(row, 0, std::string(77, ' ').c_str());
            mvaddstr(row, 0, formatWeirRow(weir).c_str());
            ++row;
            field = 0;
            values[0] = values[1] = values[2] = values[3] = 0;
        }
        move(row, columns[field]);
    }
    curs_set(0);
    mvaddstr(22, 0, "<Shift> <Prt Sc> print         <Return> repeat         <Space Bar> back to menu");
    mvaddstr(23, 0, std::string(79, '-').c_str());
    wint_t key = 0;
    get_wch(&key);
    endwin();
    return 0;
}
