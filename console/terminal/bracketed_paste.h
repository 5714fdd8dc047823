#pragma once

#include <optional>
#include <string_view>

// The terminal's bracketed paste: the strings that turn it on and off and
// the markers around a paste.
struct BracketedPaste {
    std::string_view on, off, start, end;
};

// The current terminal's (after setupterm or newterm), of type `term`, or
// nothing where it has none:
//
// | the terminal database's entry              | bracketed paste          |
// |--------------------------------------------|--------------------------|
// | has BE, BD, PS and PE                      | those                    |
// | is of the rxvt-unicode, xterm-kitty or     | xterm's (CSI ? 2004 h,   |
// |   screen family (their entries lack the    |   l; CSI 200 ~, 201 ~)   |
// |   strings, though the terminals honour the |                          |
// |   mode)                                    |                          |
// | anything else                              | none                     |
std::optional<BracketedPaste> bracketedPaste(std::string_view term);
