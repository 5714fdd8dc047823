/*
 * Follows a stream of terminal output byte by byte and keeps track of the modes it leaves switched
 * on, without drawing anything. feed() is a small state machine that finds the escape sequences
 * and passes complete ones to escape() or csi(), which change modes_, attributes_, cursorHome_ and
 * fullClears_. modes() turns the result into a TerminalModes, and modeLeftOn() words the first
 * mode that was not put back.
 */
#include "testing/terminal_modes.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr char ESC = '\x1b';
constexpr char BEL = '\x07';
constexpr char SO = '\x0e';
constexpr char SI = '\x0f';
constexpr char CAN = '\x18';
constexpr char SUB = '\x1a';

// One bit per SGR attribute, in this order.
constexpr const char* ATTRIBUTE_NAMES[] = {
    "bold",
    "dim",
    "italic",
    "underline",
    "blink",
    "reverse",
    "invisible",
    "strike",
    "overline",
    "alternate font",
    "foreground colour",
    "background colour",
};
// Each bit's position is the index of its name in ATTRIBUTE_NAMES, which modes() relies on; a new
// attribute must be added to both at the same place.
enum Attribute : unsigned {
    BOLD = 1u << 0,
    DIM = 1u << 1,
    ITALIC = 1u << 2,
    UNDERLINE = 1u << 3,
    BLINK = 1u << 4,
    REVERSE = 1u << 5,
    INVISIBLE = 1u << 6,
    STRIKE = 1u << 7,
    OVERLINE = 1u << 8,
    FONT = 1u << 9,
    FOREGROUND = 1u << 10,
    BACKGROUND = 1u << 11,
};

// A parameter byte that marks a private sequence (CSI ? ..., CSI > ...).
bool privateMarker(char c)
{
    // These are '<', '=', '>' and '?'.
    return c >= '<' && c <= '?';
}

bool intermediate(char c)
{
    return c >= ' ' && c <= '/';
}

// The numbers of a CSI's parameters, without a private marker or the
// intermediates; a parameter left out is 0, and a sub-parameter (4:3)
// counts as its main number.
std::vector<int> numbers(std::string_view parameters)
{
    std::vector<int> values;
    if (!parameters.empty() && privateMarker(parameters.front())) parameters.remove_prefix(1);
    while (!parameters.empty() && intermediate(parameters.back())) parameters.remove_suffix(1);
    if (parameters.empty()) return values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = parameters.find(';', start);
        const std::string_view one =
            parameters.substr(start, end == std::string_view::npos ? end : end - start);
        // atoi makes 0 of an empty parameter: "38:5:1;;4" gives 38, 0, 4.
        values.push_back(std::atoi(std::string(one.substr(0, one.find(':'))).c_str()));
        if (end == std::string_view::npos) return values;
        start = end + 1;
    }
}

}  // namespace

// The state outlives the call, so a sequence may be split anywhere between two calls.
void TerminalModeTracker::feed(std::string_view bytes)
{
    for (const char c : bytes) {
        // The text of a string, such as a window title, must not be read as modes or as printed
        // characters.
        if (state_ == State::String) {
            if (c == BEL || c == CAN || c == SUB) state_ = State::Ground;
            if (c == ESC) state_ = State::StringEscape;
            continue;
        }
        if (state_ == State::StringEscape) {
            state_ = State::Ground;  // ST ends the string; anything else begins a new sequence
            if (c == '\\') continue;
            state_ = State::Escape;
        }
        // CAN and SUB abandon a sequence halfway, and it then has no effect.
        if (c == CAN || c == SUB) {
            state_ = State::Ground;
            continue;
        }
        // An ESC inside a sequence drops it and begins another.
        if (c == ESC) {
            state_ = State::Escape;
            continue;
        }
        // Controls act even in the middle of a sequence, as on a VT100.
        if (c == SO) modes_.shiftedOut = true;
        if (c == SI) modes_.shiftedOut = false;
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') continue;
        switch (state_) {
        case State::Ground:
            // A printed character moves the cursor on, so a following CSI J no longer clears the
            // whole screen.
            cursorHome_ = false;
            break;
        case State::Escape:
            if (c == '[') {
                sequence_.clear();
                state_ = State::Csi;
            } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
                // These open the strings: OSC, DCS, SOS, PM and APC.
                state_ = State::String;
            } else if (intermediate(c)) {
                state_ = State::EscapeIntermediate;
            } else {
                state_ = State::Ground;
                escape(c);
            }
            break;
        case State::EscapeIntermediate:
            if (!intermediate(c)) state_ = State::Ground;  // a character set designated, say: no mode
            break;
        case State::Csi:
            // A byte in this range ends the sequence; those before it are collected for csi().
            if (c >= '@' && c <= '~') {
                state_ = State::Ground;
                csi(c);
            } else {
                sequence_ += c;
            }
            break;
        case State::String:
        case State::StringEscape:
            break;
        }
    }
}

void TerminalModeTracker::escape(char final)
{
    cursorHome_ = false;
    if (final == '=') modes_.keypadApplication = true;
    if (final == '>') modes_.keypadApplication = false;
    if (final == 'c') reset();
}

// Modes and attributes go back to their defaults; the count of full clears is kept, as it is a
// history and not a mode.
void TerminalModeTracker::reset()
{
    modes_ = TerminalModes{};
    attributes_ = 0;
}

void TerminalModeTracker::csi(char final)
{
    const bool isPrivate = !sequence_.empty() && sequence_.front() == '?';
    // Neither a private marker nor an intermediate: CSI > 4 m, for one, is not an SGR and must not
    // touch the attributes.
    const bool plain =
        sequence_.empty() || !(privateMarker(sequence_.front()) || intermediate(sequence_.back()));
    const std::vector<int> values = numbers(sequence_);
    // Remembered before it is cleared, since CSI J needs to know whether the sequence just before
    // it sent the cursor home.
    const bool wasHome = cursorHome_;
    cursorHome_ = false;
    if ((final == 'h' || final == 'l') && isPrivate) privateModes(final == 'h');
    if (final == 'm' && plain) sgr();
    if (final == 'r' && plain) {
        // 0 stands for a margin not given, so CSI r alone sets both back to the full screen.
        modes_.scrollTop = values.empty() ? 0 : values[0];
        modes_.scrollBottom = values.size() < 2 ? 0 : values[1];
    }
    if (final == 'p' && sequence_ == "!") {  // DECSTR, the soft reset
        modes_.keypadApplication = false;
        modes_.cursorKeysApplication = false;
        modes_.cursorHidden = false;
        modes_.shiftedOut = false;
        modes_.scrollTop = modes_.scrollBottom = 0;
        attributes_ = 0;
    }
    if ((final == 'H' || final == 'f') && plain)
        cursorHome_ = (values.empty() || values[0] <= 1) && (values.size() < 2 || values[1] <= 1);
    if (final == 'J' && (plain || isPrivate)) {
        const int what = values.empty() ? 0 : values[0];
        // Clearing from the cursor to the end is a full clear only from the top left: CSI H CSI J
        // counts, CSI 5;1 H CSI J does not.
        if (what == 2 || what == 3 || (what == 0 && wasHome)) ++fullClears_;
    }
}

void TerminalModeTracker::privateModes(bool set)
{
    // One sequence may switch several modes: CSI ? 1;25 l resets both.
    for (const int mode : numbers(sequence_)) {
        switch (mode) {
        case 1:
            modes_.cursorKeysApplication = set;
            break;
        case 25:
            // Setting mode 25 shows the cursor, hence the negation.
            modes_.cursorHidden = !set;
            break;
        case 47:
        case 1047:
        case 1049:
            modes_.alternateScreen = set;
            break;
        case 66:
            modes_.keypadApplication = set;
            break;
        case 2004:
            modes_.bracketedPaste = set;
            break;
        default:
            break;
        }
    }
}

// Works from left to right, so later numbers win: 1;0;4 leaves only underline.
void TerminalModeTracker::sgr()
{
    const std::vector<int> values = numbers(sequence_);
    // CSI m without numbers means the same as CSI 0 m.
    if (values.empty()) attributes_ = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        if (v == 0) attributes_ = 0;
        if (v == 1) attributes_ |= BOLD;
        if (v == 2) attributes_ |= DIM;
        if (v == 3) attributes_ |= ITALIC;
        // 21 is taken as double underline, so 24 ends it too.
        if (v == 4 || v == 21) attributes_ |= UNDERLINE;
        if (v == 5 || v == 6) attributes_ |= BLINK;
        if (v == 7) attributes_ |= REVERSE;
        if (v == 8) attributes_ |= INVISIBLE;
        if (v == 9) attributes_ |= STRIKE;
        if (v == 10) attributes_ &= ~FONT;
        if (v >= 11 && v <= 19) attributes_ |= FONT;
        // Bold and dim share one number for off.
        if (v == 22) attributes_ &= ~(BOLD | DIM);
        if (v == 23) attributes_ &= ~ITALIC;
        if (v == 24) attributes_ &= ~UNDERLINE;
        if (v == 25) attributes_ &= ~BLINK;
        if (v == 27) attributes_ &= ~REVERSE;
        if (v == 28) attributes_ &= ~INVISIBLE;
        if (v == 29) attributes_ &= ~STRIKE;
        // 38 is noted here and its arguments are skipped at the end of the loop: in 38;5;1 the
        // index moves on by 2, so the 1 is not taken for bold.
        if ((v >= 30 && v <= 38) || (v >= 90 && v <= 97)) attributes_ |= FOREGROUND;
        if (v == 39) attributes_ &= ~FOREGROUND;
        if ((v >= 40 && v <= 48) || (v >= 100 && v <= 107)) attributes_ |= BACKGROUND;
        if (v == 49) attributes_ &= ~BACKGROUND;
        if (v == 53) attributes_ |= OVERLINE;
        if (v == 55) attributes_ &= ~OVERLINE;
        // An extended colour's own numbers are no attributes: 38;5;n and 38;2;r;g;b.
        if ((v == 38 || v == 48) && i + 1 < values.size())
            i += values[i + 1] == 5 ? 2 : values[i + 1] == 2 ? 4 : 0;
    }
}

TerminalModes TerminalModeTracker::modes() const
{
    // Works on a copy, since the names are made from the bits at each call: bits 0 and 3 give
    // "bold underline".
    TerminalModes modes = modes_;
    for (std::size_t bit = 0; bit < std::size(ATTRIBUTE_NAMES); ++bit)
        if (attributes_ & (1u << bit))
            modes.attributes += (modes.attributes.empty() ? "" : " ") + std::string(ATTRIBUTE_NAMES[bit]);
    return modes;
}

TerminalModes modesAfter(std::string_view bytes)
{
    TerminalModeTracker tracker;
    tracker.feed(bytes);
    return tracker.modes();
}

// Reports only the first mode found, in the order of the tests below, and an empty string when
// there is none. `rows` must be the height of the screen the output was written for.
std::string modeLeftOn(const TerminalModes& modes, int rows)
{
    if (modes.alternateScreen) return "the alternate screen is still on (CSI ? 1049 h)";
    if (modes.keypadApplication) return "keypad transmit mode is still on (ESC =)";
    if (modes.cursorKeysApplication) return "the cursor keys are still in application mode (CSI ? 1 h)";
    if (modes.cursorHidden) return "the cursor is left hidden (CSI ? 25 l)";
    if (!modes.attributes.empty()) return "attributes left on by the last SGR: " + modes.attributes;
    // A region over the whole screen is as good as none: with 25 rows, 1 to 25 passes and 1 to 24
    // is reported.
    if (modes.scrollTop > 1 || (modes.scrollBottom != 0 && modes.scrollBottom < rows))
        return "a scrolling region of rows " + std::to_string(modes.scrollTop) + " to " +
               std::to_string(modes.scrollBottom) + " is left set (DECSTBM)";
    if (modes.bracketedPaste) return "bracketed paste is still on (CSI ? 2004 h)";
    if (modes.shiftedOut) return "the G1 character set is left in use (SO without SI)";
    return {};
}
