#pragma once

#include <string>
#include <string_view>

// Text from outside (a terminal type, an argument), safe to put in a
// message: every byte outside printable ASCII shown as '?'.
std::string printable(std::string_view text);
