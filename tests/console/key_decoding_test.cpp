/*
 * Checks that decodeKey turns curses key codes into Key values: the Enter and Backspace codes get
 * kinds of their own, while a function key, an arrow and the keypad centre become Other.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include "console/key_source.h"

namespace {

TEST(DecodeKey, MapsCursesKeyCodesToKeys)
{
    struct Case {
        const char* name;
        int code;
        Key key;
    };
    const Case cases[] = {
        {"keypad enter", KEY_ENTER, {Key::Kind::Return}},
        {"backspace key", KEY_BACKSPACE, {Key::Kind::Backspace}},
        {"function key", KEY_F(1), {Key::Kind::Other}},
        {"arrow", KEY_UP, {Key::Kind::Other}},
        {"keypad centre by its position name", KEY_B2, {Key::Kind::Other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeKey(c.code), c.key);
    }
}

}  // namespace
