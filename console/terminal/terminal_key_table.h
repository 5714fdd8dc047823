#pragma once

#include "console/input/key_table.h"

// The key table of the current terminal (after setupterm), read from its
// entry, in this order, so that the later binding of a string stands:
//
// | from                                        | key                     |
// |---------------------------------------------|-------------------------|
// | every key capability, standard or extended  | Other                   |
// |   (the string capabilities named k...)      |                         |
// | kent                                        | Return                  |
// | kbs                                         | Backspace               |
// | the keypad's application codes, ESC O and   | by the code sent:       |
// |   p..y n k m M j o l X (KEYPAD_CODES)       |   0..9 . + - Return,    |
// |                                             |   the rest Other        |
//
// kmous is the mouse prefix, not a key.
KeyTable terminalKeyTable();
