#include "console/input/key_lookup.h"

#include <algorithm>
#include <map>

namespace {

bool byBytes(const KeyLookup::Entry& entry, std::string_view bytes)
{
    return entry.bytes < bytes;
}

}  // namespace

KeyLookup::KeyLookup(const KeyTable& table, std::string_view pasteStart)
{
    std::map<std::string, Entry, std::less<>> strings;
    const auto add = [&](std::string_view bytes, Meaning meaning, Key key) {
        if (!bytes.empty()) strings.insert_or_assign(std::string(bytes), Entry{std::string(bytes), meaning, key});
    };
    for (const KeyBinding& binding : table.keys) add(binding.bytes, Meaning::Key, binding.key);
    add(table.mousePrefix, Meaning::MousePrefix, {});
    add(pasteStart, Meaning::PasteStart, {});
    for (auto& [bytes, entry] : strings) {
        first_[static_cast<unsigned char>(bytes.front())] = true;
        entries_.push_back(std::move(entry));
    }
}

bool KeyLookup::continues(std::string_view bytes) const
{
    auto entry = std::lower_bound(entries_.begin(), entries_.end(), bytes, byBytes);
    if (entry != entries_.end() && entry->bytes == bytes) ++entry;
    return entry != entries_.end() && entry->bytes.starts_with(bytes);
}

const KeyLookup::Entry* KeyLookup::longestMatch(std::string_view bytes) const
{
    for (std::size_t length = bytes.size(); length > 0; --length) {
        const std::string_view prefix = bytes.substr(0, length);
        const auto entry = std::lower_bound(entries_.begin(), entries_.end(), prefix, byBytes);
        if (entry != entries_.end() && entry->bytes == prefix) return &*entry;
    }
    return nullptr;
}
