/*
 * Checks how the program's arguments become one action, how argv is cut down to those arguments,
 * and that the usage text lists the options. The first two tests run tables of cases, each named
 * in the trace so that a failure tells which row it came from. Parsing and cutting are tested
 * apart: the parser is handed plain lists and never sees argc.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(ReadCommandLine, EachOptionStandsAlone)
{
    using Action = CommandLine::Action;
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        Action action;
        // Empty both when nothing is refused and when the refused argument is itself empty; only
        // the action tells the two apart.
        const char* refused;
        // The option that stood before the refused argument, empty when the very first argument is
        // refused.
        const char* after;
    };
    const Case cases[] = {
        {"nothing: the table", {}, Action::Run, "", ""},
        {"help", {"--help"}, Action::Help, "", ""},
        {"version", {"--version"}, Action::Version, "", ""},
        {"anything after help", {"--help", "--bogus"}, Action::Refuse, "--bogus", "--help"},
        {"anything after version", {"--version", "x"}, Action::Refuse, "x", "--version"},
        {"an empty argument after help", {"--help", ""}, Action::Refuse, "", "--help"},
        {"help twice", {"--help", "--help"}, Action::Refuse, "--help", "--help"},
        {"the first unknown is refused", {"-v", "--help"}, Action::Refuse, "-v", ""},
        {"an abbreviation is not taken", {"--vers"}, Action::Refuse, "--vers", ""},
        {"an empty argument", {""}, Action::Refuse, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = readCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.refused, c.refused);
        EXPECT_EQ(line.after, c.after);
    }
}

// argc is 0 when the program is started with an empty argv, where the
// kernel allows it: argc - 1 must not become a span of SIZE_MAX arguments.
TEST(ArgumentsAfterName, NeverReachPastArgv)
{
    // Each array ends in a null pointer as a real argv does, and argc does not count it.
    const char* const none[] = {nullptr};
    const char* const nameOnly[] = {"weirs", nullptr};
    const char* const two[] = {"weirs", "--help", "x", nullptr};
    struct Case {
        const char* name;
        int argc;
        const char* const* argv;
        std::vector<std::string_view> arguments;
    };
    const Case cases[] = {
        {"an empty argv: argc 0", 0, none, {}},
        {"the name alone", 1, nameOnly, {}},
        {"the name and two", 3, two, {"--help", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arguments = argumentsAfterName(c.argc, c.argv);
        // Copied into string views so that the texts are compared, not the pointers.
        EXPECT_EQ(std::vector<std::string_view>(arguments.begin(), arguments.end()), c.arguments);
    }
}

// Each option has a line of its own in the list that says what it does.
TEST(Usage, DescribesBothOptions)
{
    // The line break and two spaces before the name keep a mention elsewhere in the text from
    // counting; the space after it demands that something follows on the same line.
    for (const std::string_view option : {"\n  --help ", "\n  --version "}) {
        SCOPED_TRACE(option);
        EXPECT_NE(USAGE.find(option), std::string_view::npos) << USAGE;
    }
}

}  // namespace
