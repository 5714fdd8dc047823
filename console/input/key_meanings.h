#pragma once

#include <array>
#include <string_view>

#include "console/input/key.h"

// What single characters and the keypad's codes mean as keys, wherever the
// input parser and the key table meet them.

// The numeric keypad in application mode: ESC O and the code's byte.
struct KeypadCode {
    char code;
    Key key;
};
constexpr std::array<KeypadCode, 18> KEYPAD_CODES = {{
    {'p', Key::of('0')}, {'q', Key::of('1')}, {'r', Key::of('2')}, {'s', Key::of('3')},
    {'t', Key::of('4')}, {'u', Key::of('5')}, {'v', Key::of('6')}, {'w', Key::of('7')},
    {'x', Key::of('8')}, {'y', Key::of('9')}, {'n', Key::of('.')}, {'k', Key::of('+')},
    {'m', Key::of('-')}, {'M', {Key::Kind::Return}},
    // times, divide, comma, equals: refused
    {'j', {}},           {'o', {}},           {'l', {}},           {'X', {}},
}};

// What follows the terminal's mouse prefix (its kmous): the old report's three bytes
// (kmous "\E[M"), or the parameters of an SGR report (kmous "\E[<").
enum class MouseReport { ThreeBytes, Parameters };
MouseReport mouseReportAfter(std::string_view kmous);

// What the numeric keypad sends in application mode, by the byte after
// ESC O; Other for the function keys PF1-PF4 and the like.
Key keyOfKeypadCode(char32_t code);

// The key a character stands for outside any sequence, typed or pasted.
// Ctrl-L, as typed, is Repaint instead.
Key keyOfCharacter(char32_t c);
