#include <curses.h>
#include <gtest/gtest.h>

#include "console/curses_console.h"

namespace {

TEST(DecodeKey, MapsTerminalCodesToKeys)
{
    struct Case {
        const char* name;
        int code;
        Key key;
    };
    const Case cases[] = {
        {"carriage return", '\r', {Key::Kind::Return}},
        {"line feed", '\n', {Key::Kind::Return}},
        {"keypad enter", KEY_ENTER, {Key::Kind::Return}},
        {"space", ' ', {Key::Kind::Space}},
        {"backspace key", KEY_BACKSPACE, {Key::Kind::Backspace}},
        {"delete", 127, {Key::Kind::Backspace}},
        {"ctrl-h", 8, {Key::Kind::Backspace}},
        {"digit", '7', Key::of('7')},
        {"letter", 'e', Key::of('e')},
        {"tilde", '~', Key::of('~')},
        {"escape", 27, {Key::Kind::Other}},
        {"tab", '\t', {Key::Kind::Other}},
        {"nul", 0, {Key::Kind::Other}},
        {"eight-bit byte", 0xe9, {Key::Kind::Other}},
        {"function key", KEY_F(1), {Key::Kind::Other}},
        {"arrow", KEY_UP, {Key::Kind::Other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeKey(c.code), c.key);
    }
}

}  // namespace
