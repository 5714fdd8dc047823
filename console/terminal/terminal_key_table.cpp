#include "console/terminal/terminal_key_table.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

#include "console/input/input_event.h"
#include "console/input/key_meanings.h"
#include "console/terminal/capability.h"

namespace {

// Curses numbers the extended keys it finds after KEY_MAX; no terminal
// type has this many.
constexpr int LAST_KEY_CODE = KEY_MAX + 1024;

// `each` for the name of every key capability of the terminal: the
// standard ones, and the extended ones of this terminal type.
template <typename Each>
void forEachKeyCapability(Each&& each)
{
    for (const char* const* name = strnames; *name != nullptr; ++name)
        if ((*name)[0] == 'k') each(*name);
    if (cur_term == nullptr) return;
    const TERMTYPE& type = cur_term->type;
    // Extended names: the booleans', the numbers', then the strings'.
    const int firstString = type.ext_Booleans + type.ext_Numbers;
    for (int i = 0; i < type.ext_Strings; ++i) {
        const char* name = type.ext_Names[firstString + i];
        if (name != nullptr && name[0] == 'k') each(name);
    }
}

Key keyOfCode(int code)
{
    if (code == KEY_ENTER) return {Key::Kind::Return};
    if (code == KEY_BACKSPACE) return {Key::Kind::Backspace};
    return {};
}

void addKeybound(KeyTable& table)
{
    for (int code = KEY_MIN; code <= LAST_KEY_CODE; ++code) {
        for (int i = 0;; ++i) {
            char* bytes = keybound(code, i);
            if (bytes == nullptr) break;
            if (code == KEY_MOUSE)
                table.mousePrefix = bytes;
            else if (*bytes != '\0')
                table.keys.push_back({bytes, keyOfCode(code)});
            std::free(bytes);
        }
    }
}

void add(KeyTable& table, std::string_view bytes, Key key)
{
    if (!bytes.empty()) table.keys.push_back({std::string(bytes), key});
}

}  // namespace

KeyTable terminalKeyTable()
{
    KeyTable table;
    // Room for every string at once: curses' bindings and the capabilities
    // are mostly the same strings, twice.
    std::size_t names = 0;
    forEachKeyCapability([&](const char*) { ++names; });
    table.keys.reserve(2 * names + KEYPAD_CODES.size() + 2);
    addKeybound(table);
    forEachKeyCapability([&](const char* name) {
        if (std::string_view(name) != "kmous") add(table, capability(name), {});
    });
    add(table, capability("kent"), {Key::Kind::Return});
    add(table, capability("kbs"), {Key::Kind::Backspace});
    if (const auto mouse = capability("kmous"); !mouse.empty()) table.mousePrefix = mouse;
    for (const auto& code : KEYPAD_CODES) add(table, std::string{'\033', 'O', code.code}, code.key);
    return table;
}
