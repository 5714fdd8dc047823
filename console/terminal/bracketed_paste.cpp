#include "console/terminal/bracketed_paste.h"

#include "console/terminal/capability.h"

namespace {

// Bracketed paste as xterm has it. The terminal database's entries for
// these families lack the strings (BE, BD, PS, PE) and the XT flag, though
// the terminals honour the mode: rxvt-unicode 9.30, kitty 0.26 and GNU
// screen 4.09 were seen to bracket a paste once it was asked for.
constexpr BracketedPaste XTERM_BRACKETED_PASTE = {"\033[?2004h", "\033[?2004l", "\033[200~", "\033[201~"};
constexpr std::string_view XTERM_PASTE_FAMILIES[] = {"rxvt-unicode", "xterm-kitty", "screen"};

// Whether the terminal type `term` is of `family`: its name, or its name
// and a variant after '-' or '.' (screen-256color, screen.xterm-256color).
bool ofFamily(std::string_view term, std::string_view family)
{
    return term.starts_with(family) &&
           (term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.');
}

}  // namespace

std::optional<BracketedPaste> bracketedPaste(std::string_view term)
{
    const BracketedPaste own{capability("BE"), capability("BD"), capability("PS"), capability("PE")};
    if (!own.on.empty() && !own.off.empty() && !own.start.empty() && !own.end.empty()) return own;
    // XT marks a terminal as xterm-compatible, the mode included (foot's
    // entry says so and lacks the strings).
    if (flag("XT")) return XTERM_BRACKETED_PASTE;
    for (const std::string_view family : XTERM_PASTE_FAMILIES)
        if (ofFamily(term, family)) return XTERM_BRACKETED_PASTE;
    return std::nullopt;
}
