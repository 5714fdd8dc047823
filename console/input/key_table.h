#pragma once

// The strings the terminal's keys send, as the input parser is given them.

#include <string>
#include <vector>

#include "console/input/key.h"

// One string a key of the terminal sends, and the key it is.
struct KeyBinding {
    std::string bytes;
    Key key;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// Every string the terminal's keys send, as the input parser matches them
// (the longest first). A string bound twice is the later binding's.
struct KeyTable {
    std::vector<KeyBinding> keys;
    // Curses' mouse prefix (kmous): the rest of a mouse report follows it.
    // Empty when the terminal has none.
    std::string mousePrefix;
};
