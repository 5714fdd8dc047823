#include "console/input/key_lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The strings by number: the table's keys, then the mouse prefix, then the
// paste start marker, so that a later one stands over an earlier.
class Strings {
public:
    Strings(const KeyTable& table, std::string_view pasteStart) : table_(table), pasteStart_(pasteStart) {}
    std::size_t size() const { return table_.keys.size() + 2; }
    std::string_view bytes(std::size_t i) const
    {
        if (i < table_.keys.size()) return table_.keys[i].bytes;
        return i == table_.keys.size() ? std::string_view(table_.mousePrefix) : pasteStart_;
    }
    KeyLookup::Meaning meaning(std::size_t i) const
    {
        if (i < table_.keys.size()) return KeyLookup::Meaning::Key;
        return i == table_.keys.size() ? KeyLookup::Meaning::MousePrefix : KeyLookup::Meaning::PasteStart;
    }
    Key key(std::size_t i) const { return i < table_.keys.size() ? table_.keys[i].key : Key{}; }

private:
    const KeyTable& table_;
    std::string_view pasteStart_;
};

}  // namespace

KeyLookup::KeyLookup(const KeyTable& table, std::string_view pasteStart)
{
    const Strings strings(table, pasteStart);
    // Sorted, so that the strings of a node stand together; of a string
    // bound twice, the later first, and the one kept.
    std::vector<std::uint32_t> order;
    order.reserve(strings.size());
    for (std::uint32_t i = 0; i < strings.size(); ++i)
        if (!strings.bytes(i).empty()) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return strings.bytes(a) != strings.bytes(b) ? strings.bytes(a) < strings.bytes(b) : a > b;
    });
    // Breadth first: every node's children are made together, in order.
    struct Pending {
        Node node;
        std::size_t first, last;  // its strings, in `order`
        std::size_t depth;        // the length of its beginning
    };
    nodes_.push_back({});
    bytes_.push_back(0);
    std::vector<Pending> pending{{ROOT, 0, order.size(), 0}};
    for (std::size_t next = 0; next < pending.size(); ++next) {
        const Pending at = pending[next];
        std::size_t i = at.first;
        // The string that ends here sorts first; of equal ones, the later binding.
        if (i < at.last && strings.bytes(order[i]).size() == at.depth) {
            nodes_[at.node].meaning = strings.meaning(order[i]);
            nodes_[at.node].key = strings.key(order[i]);
            while (i < at.last && strings.bytes(order[i]).size() == at.depth) ++i;
        }
        nodes_[at.node].firstChild = static_cast<std::uint32_t>(nodes_.size());
        while (i < at.last) {
            const char byte = strings.bytes(order[i])[at.depth];
            std::size_t end = i;
            while (end < at.last && strings.bytes(order[end])[at.depth] == byte) ++end;
            pending.push_back({static_cast<Node>(nodes_.size()), i, end, at.depth + 1});
            nodes_.push_back({});
            bytes_.push_back(static_cast<unsigned char>(byte));
            ++nodes_[at.node].children;
            i = end;
        }
    }
    nodes_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

KeyLookup::Node KeyLookup::next(Node node, unsigned char byte) const
{
    const NodeData& data = nodes_[node];
    const unsigned char* children = bytes_.data() + data.firstChild;
    const void* found = std::memchr(children, byte, data.children);
    if (found == nullptr) return NO_NODE;
    return data.firstChild + static_cast<Node>(static_cast<const unsigned char*>(found) - children);
}
