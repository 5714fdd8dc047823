#pragma once

#include <optional>
#include <string_view>

// The terminal's bracketed paste: the strings that turn it on and off and
// the markers around a paste.
struct BracketedPaste {
    std::string_view on, off, start, end;
};

// The current terminal's (after setupterm), of type `term`, or
// nothing where it has none:
//
// | the terminal database's entry              | bracketed paste          |
// |--------------------------------------------|--------------------------|
// | has BE, BD, PS and PE                      | those                    |
// | says XT (xterm-compatible: foot)           | xterm's (CSI ? 2004 h,   |
// |                                            |   l; CSI 200 ~, 201 ~)   |
// | is of the rxvt-unicode, xterm-kitty or     | xterm's                  |
// |   screen family (their entries lack the    |                          |
// |   strings, though the terminals honour the |                          |
// |   mode)                                    |                          |
// | anything else                              | none                     |
std::optional<BracketedPaste> bracketedPaste(std::string_view term);
