#pragma once

// The strings the input parser knows by heart, in a tree searched a byte at
// a time as the bytes come.

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/input/key.h"
#include "console/input/key_table.h"

// The key table's strings, its mouse prefix, and the paste start marker, as
// a tree of their bytes: a node for each beginning of a string, its children
// stored together, so that a step is a look among a few bytes, and only the
// meanings are kept, not the strings.
class KeyLookup {
public:
    enum class Meaning : std::uint8_t { None, Key, MousePrefix, PasteStart };
    using Node = std::uint32_t;
    static constexpr Node NO_NODE = ~Node{0};

    // The later of two bindings of one string stands; the mouse prefix
    // stands over a key, and the paste start marker over both.
    KeyLookup(const KeyTable& table, std::string_view pasteStart);

    // The node of the strings that begin with `byte`, or NO_NODE.
    Node start(unsigned char byte) const { return next(ROOT, byte); }
    // The node of those of `node`'s strings whose next byte is `byte`, or NO_NODE.
    Node next(Node node, unsigned char byte) const;
    // What the bytes that lead to `node` are, as a string of their own.
    Meaning meaning(Node node) const { return nodes_[node].meaning; }
    Key key(Node node) const { return nodes_[node].key; }
    // Whether some string is longer than the bytes that lead to `node`.
    bool continues(Node node) const { return nodes_[node].children > 0; }

private:
    static constexpr Node ROOT = 0;
    struct NodeData {
        std::uint32_t firstChild = 0;  // the children are nodes firstChild, firstChild + 1 ...
        std::uint16_t children = 0;
        Meaning meaning = Meaning::None;
        Key key;
    };
    std::vector<NodeData> nodes_;
    std::vector<unsigned char> bytes_;  // by node: the byte that leads to it
};
