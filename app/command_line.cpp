/*
 * Turns main's arguments into one CommandLine value and leaves the printing and the exit status to
 * main. argumentsAfterName drops the program's name, then readCommandLine decides from at most the
 * first two arguments left.
 */
#include "app/command_line.h"

const std::string_view USAGE =
    "Usage: weirs\n"
    "  or:  weirs --help | --version\n"
    "\n"
    "A full-screen calculator for the flow over weirs,\n"
    "  flowrate = coeff x length x head^1.5\n"
    "(flowrate in cubic feet per second, length and head in feet), for a table of\n"
    "up to ten weirs at a time. It takes no other arguments.\n"
    "\n"
    "On each row, type three of the four quantities, each ended by Return, and\n"
    "leave the fourth empty: it is computed. A 0 counts as not given, as empty\n"
    "does. Leaving both the flowrate and the length empty (or 0) ends the table.\n"
    "\n"
    "Keys: Backspace takes back a character. At the footer, Return starts a new\n"
    "table and Space goes back to the menu program TOSKAV. Ctrl-L repaints the\n"
    "screen, Ctrl-Z suspends, Ctrl-C ends.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See weirs(1).\n";

std::span<const char* const> argumentsAfterName(int argc, const char* const* argv)
{
    // With argc 0, argc - 1 would turn into a huge size_t, so this case has to leave first.
    if (argc < 1) return {};
    return {argv + 1, static_cast<std::size_t>(argc - 1)};
}

CommandLine readCommandLine(std::span<const char* const> arguments)
{
    using Action = CommandLine::Action;
    if (arguments.empty()) return {};
    const std::string_view first = arguments[0];
    // `x --help` is refused for x with `after` empty, which makes main print its unknown-argument
    // message.
    if (first != "--help" && first != "--version") return {Action::Refuse, std::string(first), {}};
    // `--help x y` reports x alone, with --help in `after`.
    if (arguments.size() > 1) return {Action::Refuse, arguments[1], std::string(first)};
    return {first == "--help" ? Action::Help : Action::Version, {}, {}};
}
