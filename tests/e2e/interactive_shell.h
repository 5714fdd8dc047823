#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process_table.h"
#include "testing/pty_terminal.h"
#include "testing/stty_modes.h"

// Interactive shells on the terminal, as a person starts weirs from one:
// job control on, the prompt "prompt> ", weirs as "$WEIRS".
namespace interactive_shell {

// Ends the session on `t`: nothing of it outlives it, not even a weirs
// orphaned and spinning.
inline void endSession(std::unique_ptr<PtyTerminal>& t)
{
    if (t)
        for (const auto& process : processesNamed("weirs", t->pid())) ::kill(process.pid, SIGKILL);
    t.reset();
}

struct Shell {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    bool killContinues;  // its kill sends CONT after TERM or HUP to a stopped job
};
// What each does with the terminal's modes around its jobs, as seen here:
// bash puts its own back whenever a job stops or dies by a signal, and
// takes a job's as its own when the job exits (run without its line
// editor); dash leaves them as the job left them, so under dash the modes
// the program gives back are seen as they are; zsh's line editor has
// modes of its own at the prompt, and zsh puts the shell's back before
// each command and each fg. To see the modes as the program left them
// under every shell, hold the shell (ShellHeld).
inline const Shell BASH{"bash", "/bin/bash", {"--norc", "--noprofile", "--noediting", "-i"}, true};
inline const Shell DASH{"dash", "/bin/dash", {"-i"}, false};
// No start-up files; the prompt alone, without the mark of an unfinished
// line before it, and a job's news told before the next prompt, as bash
// and dash do, not at once over the line being typed.
inline const Shell ZSH{"zsh", "/bin/zsh", {"-f", "-i", "+o", "promptsp", "+o", "notify"}, true};
inline const Shell SHELLS[] = {BASH, DASH, ZSH};

inline std::string shellName(const ::testing::TestParamInfo<Shell>& info)
{
    return info.param.name;
}

inline void PrintTo(const Shell& shell, std::ostream* out)
{
    *out << shell.name;
}

// `shell` on a terminal set as `options` say.
inline PtyTerminal::Options shellOptions(const Shell& shell, PtyTerminal::Options options = {})
{
    options.program = shell.program;
    options.arguments = shell.arguments;
    options.environment.insert(options.environment.begin(),
                               {{"PS1", "prompt> "}, {"HISTFILE", "/dev/null"}, {"WEIRS", WEIRS_PROGRAM}});
    return options;
}

inline PtyTerminal::Options bashOptions()
{
    return shellOptions(BASH);
}

// How many prompts the shell has shown in the bytes from `from` on.
inline int prompts(const PtyTerminal& t, std::size_t from = 0)
{
    int found = 0;
    for (auto at = t.output().find("prompt> ", from); at != std::string::npos;
         at = t.output().find("prompt> ", at + 1))
        ++found;
    return found;
}

// Waits for the shell's `count`th prompt: it reads a command only once it
// has shown its prompt, and what is typed earlier can be flushed as it
// takes the terminal back.
inline ::testing::AssertionResult prompted(PtyTerminal& t, int count,
                                           std::chrono::milliseconds deadline = std::chrono::seconds(5))
{
    if (t.waitUntil([&] { return prompts(t) >= count; }, deadline)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no prompt " << count << " from the shell" << t.screen();
}

// The terminal's modes as `stty -g` showed them in the bytes from `from`
// on: the modes the shell runs its commands with, which at the prompt
// itself may be its line editor's.
inline std::optional<termios> modesShown(const PtyTerminal& t, std::size_t from)
{
    return modesFromStty(std::string_view(t.output()).substr(from), t.initialModes());
}

// The shell stopped (SIGSTOP) while this lives, and continued after: it
// cannot wait for its job meanwhile, nor put modes of its own on the
// terminal as bash and zsh do once a job stops or dies by a signal, so
// that the terminal keeps its modes as the job left them.
class ShellHeld {
public:
    explicit ShellHeld(PtyTerminal& t) : t_(t)
    {
        ::kill(t_.pid(), SIGSTOP);
        held_ = t_.waitUntil([&] {
            const auto info = processInfo(t_.pid());
            return info && info->state == 'T';
        });
    }
    ~ShellHeld() { ::kill(t_.pid(), SIGCONT); }
    ShellHeld(const ShellHeld&) = delete;
    ShellHeld& operator=(const ShellHeld&) = delete;

    ::testing::AssertionResult held() const
    {
        if (held_) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the shell did not stop";
    }

private:
    PtyTerminal& t_;
    bool held_ = false;
};

}  // namespace interactive_shell
