#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/key.h"
#include "console/input/key_table.h"

// The strings the input parser knows by heart, sorted for its searches:
// the key table's, its mouse prefix, and the paste start marker.
class KeyLookup {
public:
    enum class Meaning { Key, MousePrefix, PasteStart };
    struct Entry {
        std::string bytes;
        Meaning meaning = Meaning::Key;
        Key key;  // for Meaning::Key
    };

    // The later of two bindings of one string stands; the mouse prefix
    // stands over a key, and the paste start marker over both.
    KeyLookup(const KeyTable& table, std::string_view pasteStart);

    // Whether some string begins with `byte`.
    bool begins(unsigned char byte) const { return first_[byte]; }
    // Whether some string is longer than `bytes` and begins with them.
    bool continues(std::string_view bytes) const;
    // The longest string that `bytes` begin with, or null when none does.
    const Entry* longestMatch(std::string_view bytes) const;

private:
    std::vector<Entry> entries_;  // sorted by bytes, each string once
    std::array<bool, 256> first_{};
};
