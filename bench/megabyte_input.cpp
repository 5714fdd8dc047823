// The whole program fed a megabyte through its terminal: a paste it refuses
// (bracketed, holding Escapes and control characters) and a stream of
// arrow keys it refuses one by one, beside a plain read loop taking the
// same bytes from a terminal in raw mode. Prints the processor time each
// used and the bytes per second of that time; and the time from SIGTERM,
// sent halfway through a megabyte's paste, to the program's end.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/megabyte.h"
#include "testing/expected_screen.h"
#include "testing/process_table.h"
#include "testing/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string arrowKeys()
{
    std::string bytes;
    while (bytes.size() < MEGABYTE) bytes += "\x1b[A";
    return bytes;
}

[[noreturn]] void fail(const char* what, const PtyTerminal& t)
{
    std::fprintf(stderr, "megabyte_input: %s%s\n", what, t.screen().c_str());
    std::exit(1);
}

PtyTerminal::Options programOptions()
{
    PtyTerminal::Options options;
    options.program = WEIRS_PROGRAM;
    return options;
}

PtyTerminal::Options readLoopOptions()
{
    PtyTerminal::Options options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "stty raw -echo && exec dd of=/dev/null bs=4096 status=none"};
    return options;
}

// Processor time `options`' program uses to take `bytes`, in milliseconds.
double cpuToTake(PtyTerminal::Options options, const std::string& bytes, bool isWeirs)
{
    PtyTerminal t(std::move(options));
    if (isWeirs && !t.waitUntil([&] { return t.row(9).rfind(expected_screen::TABLE_RULE, 0) == 0; }))
        fail("no first screen", t);
    if (!isWeirs && !t.waitUntil([&] { return !(t.modes().c_lflag & ICANON); })) fail("no raw mode", t);
    if (!t.waitForIdle(5000ms)) fail("not idle", t);
    const auto before = t.cpuTime();
    t.sendBytes(bytes);
    if (!t.waitForIdle(60000ms)) fail("never took it all", t);
    return static_cast<double>((t.cpuTime() - before).count());
}

void report(const char* what, const std::string& bytes)
{
    const double program = cpuToTake(programOptions(), bytes, true);
    const double readLoop = cpuToTake(readLoopOptions(), bytes, false);
    const auto perSecond = [&](double ms) { return ms > 0 ? static_cast<double>(bytes.size()) / (ms / 1000) / 1e6 : 0.0; };
    std::printf("%-34s weirs %8.1f ms (%7.1f MB/s)   read loop %6.1f ms (%7.1f MB/s)\n", what, program,
                perSecond(program), readLoop, perSecond(readLoop));
}

void signalDuringPaste()
{
    PtyTerminal t(programOptions());
    if (!t.waitUntil([&] { return t.row(9).rfind(expected_screen::TABLE_RULE, 0) == 0; }))
        fail("no first screen", t);
    const std::string paste = refusedPasteMegabyte();
    const std::string_view rest = std::string_view(paste).substr(paste.size() / 2);
    t.sendBytes(std::string_view(paste).substr(0, paste.size() / 2));
    const auto sent = Clock::now();
    t.signal(SIGTERM);
    // The rest goes on coming, a block at a time, until the program has ended.
    auto ended = Clock::time_point{};
    for (std::size_t at = 0; at < rest.size() && !processEnded(t.pid()); at += 4096)
        t.sendBytes(rest.substr(at, 4096));
    while (!processEnded(t.pid()) && Clock::now() - sent < 10s) t.waitUntil([] { return false; }, 1ms);
    ended = Clock::now();
    const auto status = t.waitForExit(10000ms);
    if (!status || !WIFSIGNALED(*status) || WTERMSIG(*status) != SIGTERM) fail("not ended by SIGTERM", t);
    std::printf("%-34s %8.1f ms\n", "SIGTERM halfway through a paste",
                std::chrono::duration<double, std::milli>(ended - sent).count());
}

}  // namespace

int main()
{
    report("a megabyte of refused paste", refusedPasteMegabyte());
    report("a megabyte of arrow keys", arrowKeys());
    signalDuringPaste();
    return 0;
}
