#pragma once

#include <cstdint>

#include "console/input/key.h"

// The key one byte of fuzzing input stands for: CR is Return, DEL and Ctrl-H
// Backspace, the space Space, printable ASCII that character; every other
// byte is Other.
constexpr Key keyOfByte(std::uint8_t byte)
{
    switch (byte) {
    case '\r':
        return {Key::Kind::Return};
    case 127:
    case '\b':
        return {Key::Kind::Backspace};
    case ' ':
        return {Key::Kind::Space};
    default:
        break;
    }
    if (byte > ' ' && byte < 127) return Key::of(static_cast<char>(byte));
    return {Key::Kind::Other};
}
