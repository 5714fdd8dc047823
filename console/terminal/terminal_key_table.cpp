#include "console/terminal/terminal_key_table.h"

#include <curses.h>
#include <term.h>

#include <string_view>

#include "console/input/input_event.h"
#include "console/input/key_meanings.h"
#include "console/terminal/capability.h"

namespace {

void add(KeyTable& table, std::string_view bytes, Key key)
{
    if (!bytes.empty()) table.keys.push_back({std::string(bytes), key});
}

bool isKeyName(std::string_view name)
{
    return name.starts_with('k') && name != "kmous";
}

}  // namespace

KeyTable terminalKeyTable()
{
    KeyTable table;
    const auto extended = extendedStringNames();
    // Room for every string at once.
    std::size_t names = extended.size() + KEYPAD_CODES.size() + 2;
    for (const char* const* name = strnames; *name != nullptr; ++name) names += isKeyName(*name) ? 1 : 0;
    table.keys.reserve(names);
    for (const char* const* name = strnames; *name != nullptr; ++name)
        if (isKeyName(*name)) add(table, capability(*name), {});
    for (const std::string_view name : extended)
        if (isKeyName(name)) add(table, capability(std::string(name).c_str()), {});
    add(table, capability("kent"), {Key::Kind::Return});
    add(table, capability("kbs"), {Key::Kind::Backspace});
    if (const auto mouse = capability("kmous"); !mouse.empty()) table.mousePrefix = mouse;
    for (const auto& code : KEYPAD_CODES) add(table, std::string{'\033', 'O', code.code}, code.key);
    return table;
}
