// weirs: flow over weirs, a table at a time, on the terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/command_line.h"
#include "app/weir_table.h"
#include "console/console_errors.h"
#include "console/process/signal_policy.h"
#include "console/terminal/printable.h"
#include "console/terminal_console.h"

#ifndef WEIRS_VERSION
#error "WEIRS_VERSION must be the project's version"
#endif

namespace {

// Exit status for an argument not understood.
constexpr int USAGE_ERROR = 2;

// The exit status once standard output is written: 1, with a message, when
// it could not be (a full disk, a closed pipe).
int written()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "weirs: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine = readCommandLine(argumentsAfterName(argc, argv));
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fwrite(USAGE.data(), 1, USAGE.size(), stdout);
        return written();
    case CommandLine::Action::Version:
        std::puts("weirs " WEIRS_VERSION);
        return written();
    case CommandLine::Action::Refuse:
        if (commandLine.after.empty())
            std::fprintf(stderr, "weirs: unknown argument '%s'\n", printable(commandLine.refused).c_str());
        else
            std::fprintf(stderr, "weirs: %s takes no argument: '%s'\n", commandLine.after.c_str(),
                         printable(commandLine.refused).c_str());
        std::fputs("Try 'weirs --help'.\n", stderr);
        return USAGE_ERROR;
    case CommandLine::Action::Run:
        break;
    }
    // Every way out passes here, after the console's destructor has given
    // the terminal back.
    try {
        TerminalConsole console;
        runWeirTable(console);
    } catch (const Interrupted& interrupted) {
        return endBySignal(interrupted.signal);
    } catch (const ProgramNotStarted& failure) {
        std::fprintf(stderr, "weirs: cannot start the menu program %s: %s\n", failure.program.c_str(),
                     printable(failure.what()).c_str());
        return failure.exitStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "weirs: %s\n", error.what());
        return 1;
    }
}
