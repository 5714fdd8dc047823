#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReadCommandLine, TheFirstArgumentDecides)
{
    using Action = CommandLine::Action;
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        Action action;
        const char* refused;
    };
    const Case cases[] = {
        {"nothing: the table", {}, Action::Run, ""},
        {"help", {"--help"}, Action::Help, ""},
        {"version", {"--version"}, Action::Version, ""},
        {"help before anything else", {"--help", "--bogus"}, Action::Help, ""},
        {"the first unknown is refused", {"-v", "--help"}, Action::Refuse, "-v"},
        {"an abbreviation is not taken", {"--vers"}, Action::Refuse, "--vers"},
        {"an empty argument", {""}, Action::Refuse, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = readCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.refused, c.refused);
    }
}

}  // namespace
