#pragma once

#include <functional>
#include <string>

// The terminal's codes the screen is drawn with, as the bytes to send
// (padding carried out): empty where the terminal has none. Given by the
// terminal's owner, which reads them from the terminal's entry.
struct ScreenCodes {
    std::string clear;                  // the screen blank, the cursor home (clear)
    std::string clearToEnd;             // the rest of the row blank (el)
    std::string carriageReturn;         // to column 1 (cr)
    std::string down, up, left, right;  // one place (cud1 cuu1 cub1 cuf1)
    std::string cursorNormal;           // cnorm
    std::string cursorHidden;           // civis
    std::string plain;                  // no attribute on (sgr0)
    std::string insertOff;              // characters written over, not pushed along (rmir)
    std::string bell;                   // bel, or flash where there is none

    // The parametrised codes, 0-based: to (row, column) (cup), to a row
    // (vpa), to a column (hpa), n places down, up, left, right (cud cuu
    // cub cuf); the rows from the first to the second scroll (csr).
    enum class Parametrised { Address, ToRow, ToColumn, DownBy, UpBy, LeftBy, RightBy, ScrollRegion };
    std::function<std::string(Parametrised, int, int)> parametrised;
};
