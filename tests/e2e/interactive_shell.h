#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/pty_terminal.h"

// An interactive bash on the terminal, as a person starts weirs from it:
// job control on, its prompt "prompt> ", weirs as "$WEIRS".
namespace interactive_shell {

inline PtyTerminal::Options bashOptions()
{
    PtyTerminal::Options options;
    options.program = "/bin/bash";
    options.arguments = {"--norc", "--noprofile", "--noediting", "-i"};
    options.environment = {{"PS1", "prompt> "}, {"HISTFILE", "/dev/null"}, {"WEIRS", WEIRS_PROGRAM}};
    return options;
}

// Waits for the shell's `count`th prompt: it reads a command only once it
// has shown its prompt, and what is typed earlier can be flushed as it
// takes the terminal back.
inline ::testing::AssertionResult prompted(PtyTerminal& t, int count)
{
    const auto prompts = [&] {
        int found = 0;
        for (auto at = t.output().find("prompt> "); at != std::string::npos;
             at = t.output().find("prompt> ", at + 1))
            ++found;
        return found;
    };
    if (t.waitUntil([&] { return prompts() >= count; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no prompt " << count << " from the shell" << t.screen();
}

}  // namespace interactive_shell
