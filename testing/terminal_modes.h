#pragma once

#include <string>
#include <string_view>

// The modes a terminal is left in by the bytes written to it, as a
// terminal of the xterm and VT100 family keeps them: what a program that
// changes them must undo before it gives the terminal back. A pure reader
// of the byte stream, independent of any terminal emulator, so that it can
// check the emulator too.
struct TerminalModes {
    bool alternateScreen = false;        // CSI ? 1049 / 1047 / 47 h
    bool keypadApplication = false;      // DECKPAM (ESC =), CSI ? 66 h; ESC > and ? 66 l undo it
    bool cursorKeysApplication = false;  // DECCKM, CSI ? 1 h
    bool cursorHidden = false;           // CSI ? 25 l
    bool bracketedPaste = false;         // CSI ? 2004 h
    bool shiftedOut = false;             // SO: the G1 character set in use until SI
    // The attributes the last SGR left on, by name ("bold", "reverse",
    // "foreground colour", ...), space-separated; empty when plain.
    std::string attributes;
    // The scrolling region as DECSTBM last set it (CSI t ; b r), 1-based;
    // 0 for a bound left out, which is the screen's edge.
    int scrollTop = 0;
    int scrollBottom = 0;
};

class TerminalModeTracker {
public:
    void feed(std::string_view bytes);
    TerminalModes modes() const;
    // Times the whole screen was cleared: ED 2, or the cursor sent home
    // and everything after it erased (the `clear` of terminals without ED 2).
    int fullClears() const { return fullClears_; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };
    void escape(char final);
    void csi(char final);
    void sgr();
    void privateModes(bool set);
    void reset();

    State state_ = State::Ground;
    std::string sequence_;  // a CSI's parameter and intermediate bytes
    TerminalModes modes_;
    // The SGR attributes on, one bit each, as `attributeNames` lists them.
    unsigned attributes_ = 0;
    bool cursorHome_ = false;  // the last sequence sent the cursor home
    int fullClears_ = 0;
};

// The modes `bytes` leave a fresh terminal in.
TerminalModes modesAfter(std::string_view bytes);

// The first mode in which `modes` differ from a fresh terminal of `rows`
// rows, named with the sequence that sets it; empty when there is none.
std::string modeLeftOn(const TerminalModes& modes, int rows);
