#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// Ends the run when `property` does not hold, naming it and what was seen,
// so that libFuzzer keeps the input as a crash and the log says why.
inline void check(bool holds, std::string_view property, std::string_view seen = {})
{
    if (holds) return;
    std::fprintf(stderr, "\nproperty broken: %.*s\n", static_cast<int>(property.size()), property.data());
    if (!seen.empty()) std::fprintf(stderr, "seen: \"%.*s\"\n", static_cast<int>(seen.size()), seen.data());
    std::abort();
}
