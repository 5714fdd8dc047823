// weirs: flow over weirs, a table at a time, on the terminal.
#include <cstdio>
#include <exception>

#include "app/weir_table.h"
#include "console/console_errors.h"
#include "console/curses_console.h"
#include "console/signal_policy.h"

int main()
{
    // Every way out passes here, after the console's destructor has given
    // the terminal back.
    try {
        CursesConsole console;
        runWeirTable(console);
    } catch (const Interrupted& interrupted) {
        return endBySignal(interrupted.signal);
    } catch (const ProgramNotStarted& failure) {
        std::fprintf(stderr, "weirs: cannot start the menu program %s: %s\n", failure.program.c_str(),
                     failure.what());
        return failure.exitStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "weirs: %s\n", error.what());
        return 1;
    }
}
