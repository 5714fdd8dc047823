#pragma once

#include <string_view>

// A string capability of the current terminal (after setupterm or
// newterm), or empty when it has none or the name is no string's.
std::string_view capability(const char* name);
