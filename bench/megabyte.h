#pragma once

#include <cstddef>
#include <string>

// A megabyte of what a terminal may send, for the input benchmarks.
inline constexpr std::size_t MEGABYTE = 1 << 20;

// A bracketed paste that no entry takes: letters with an Escape every
// seventh byte and Ctrl-C every fifth, between xterm's markers.
inline std::string refusedPasteMegabyte()
{
    std::string bytes = "\x1b[200~";
    for (std::size_t i = 0; bytes.size() < MEGABYTE - 6; ++i)
        bytes += static_cast<char>(i % 7 == 0 ? '\x1b' : i % 5 == 0 ? '\x03' : 'a' + i % 26);
    return bytes + "\x1b[201~";
}
