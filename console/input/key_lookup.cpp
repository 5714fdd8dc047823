#include "console/input/key_lookup.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace {

struct String {
    std::string_view bytes;
    KeyLookup::Meaning meaning;
    Key key;
};

}  // namespace

KeyLookup::KeyLookup(const KeyTable& table, std::string_view pasteStart)
{
    std::vector<String> strings;
    strings.reserve(table.keys.size() + 2);
    for (const KeyBinding& binding : table.keys)
        if (!binding.bytes.empty()) strings.push_back({binding.bytes, Meaning::Key, binding.key});
    if (!table.mousePrefix.empty()) strings.push_back({table.mousePrefix, Meaning::MousePrefix, {}});
    if (!pasteStart.empty()) strings.push_back({pasteStart, Meaning::PasteStart, {}});
    // Sorted, so that the strings of a node stand together; of a string
    // bound twice, the later first, and the one kept.
    std::vector<std::size_t> order(strings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return strings[a].bytes != strings[b].bytes ? strings[a].bytes < strings[b].bytes : a > b;
    });
    // Breadth first: every node's children are made together, in order.
    struct Pending {
        Node node;
        std::size_t first, last;  // its strings, in `order`
        std::size_t depth;        // the length of its beginning
    };
    nodes_.push_back({});
    bytes_.push_back(0);
    std::deque<Pending> pending{{ROOT, 0, order.size(), 0}};
    while (!pending.empty()) {
        const Pending at = pending.front();
        pending.pop_front();
        std::size_t i = at.first;
        // The string that ends here sorts first; of equal ones, the later binding.
        if (i < at.last && strings[order[i]].bytes.size() == at.depth) {
            nodes_[at.node].meaning = strings[order[i]].meaning;
            nodes_[at.node].key = strings[order[i]].key;
            while (i < at.last && strings[order[i]].bytes.size() == at.depth) ++i;
        }
        nodes_[at.node].firstChild = static_cast<std::uint32_t>(nodes_.size());
        while (i < at.last) {
            const char byte = strings[order[i]].bytes[at.depth];
            std::size_t end = i;
            while (end < at.last && strings[order[end]].bytes[at.depth] == byte) ++end;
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
