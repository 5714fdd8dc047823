// The whole program on a pseudo-terminal, each figure beside what it is
// held to, measured in the same run:
//
// | figure                                       | beside                 | limit     |
// |----------------------------------------------|------------------------|-----------|
// | processor time for a megabyte of arrow keys  | a plain read loop      | 20 x      |
// |   in an entry, of a refused paste in an      |   taking the same      |           |
// |   entry, of refused letters at the footer    |   bytes from a         |           |
// |   (then: the screen as it was, and the       |   terminal in raw mode |           |
// |   program going on)                          |                        |           |
// | bytes written for the first screen           | the yardstick          | 301 bytes |
// | digit typed to digit shown                   | the yardstick          | 1.15 x    |
// | resident set at the first entry (VmRSS), and | the yardstick          | 1.05 x    |
// |   its peak until then (VmHWM)                |                        |           |
//
// The yardstick is a bare curses program drawing the same screen
// (yardstick.cpp). Printed without a limit: the first digit of a start,
// the time to the first screen, the bytes for a solved row, the processor
// time while waiting at the footer, and the time from SIGTERM, sent halfway
// through a megabyte's paste, to the program's end.
//
// Made for a loaded machine. A flood runs five times, each beside a read
// loop of its own, and the least processor time of each side counts: other
// work only ever adds to it (caches, interrupts, reads that find fewer
// bytes waiting), and the read loop's few milliseconds are where that
// shows most. The programs start in turn, weirs, yardstick, yardstick,
// weirs, ..., so that both meet the same load; of each start's figures the
// median counts, and of the echoes the median of all the starts' together,
// each start's first few left out. A start that a burst of load slows
// moves a median by one place, where the least would be the one lucky
// start. Load lengthens both programs' echoes by the same wait, so that
// their ratio comes nearer 1 on a loaded machine: a figure there can pass
// that an idle machine finds over its limit, never the other way round.
//
// cost_limits [STARTS [PROGRAM]]: 15 starts each unless told; PROGRAM in
// place of the weirs built here. Exit status: 0 within every limit, 1 past
// one, 2 when a run went wrong (no screen, a flood that typed something or
// ended the program).
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/megabyte.h"
#include "testing/expected_screen.h"
#include "testing/process_table.h"
#include "testing/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A flood may cost this many times what reading its bytes costs: parsing
// and refusing a key is a little work beyond the read, never a
// quadratic amount.
constexpr double FLOOD_LIMIT = 20;
constexpr int FLOOD_RUNS = 5;
// The first screen's bytes as curses wrote them, with the bracketed paste's
// 8 bytes: the program's own renderer must never write more.
constexpr double FIRST_SCREEN_LIMIT = 301;
constexpr double ECHO_LIMIT = 1.15;
constexpr double RESIDENT_LIMIT = 1.05;
constexpr int DEFAULT_STARTS = 15;
// Each start types a digit and takes it back this many times. The first
// echoes of a start are slower in both programs, and in the harness (pages
// and caches not yet warm), and are left out of the median.
constexpr int ECHOES = 60;
constexpr int WARM_UP_ECHOES = 5;

constexpr int FIRST_ROW = 10;
constexpr int FIRST_COLUMN = 2;

const char* weirsProgram = WEIRS_PROGRAM;

[[noreturn]] void broken(const std::string& what, const PtyTerminal& t)
{
    std::fprintf(stderr, "cost_limits: %s\n%s\n", what.c_str(), t.screen().c_str());
    std::exit(2);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time the process has used so far, to the nanosecond where the
// kernel keeps scheduler statistics.
double cpuMs(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = 0;
    if (schedstat >> nanoseconds) return static_cast<double>(nanoseconds) / 1e6;
    return static_cast<double>(processCpuTime(pid).count());
}

struct ResidentSet {
    double currentKiB = 0;  // VmRSS
    double peakKiB = 0;     // VmHWM
};

ResidentSet residentSet(pid_t pid)
{
    ResidentSet set;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) set.currentKiB = std::stod(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) set.peakKiB = std::stod(line.substr(6));
    }
    return set;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

PtyTerminal::Options programOptions(const char* program)
{
    PtyTerminal::Options options;
    options.program = program;
    return options;
}

// Blocks of 4096 bytes, as the program reads them.
PtyTerminal::Options readLoopOptions()
{
    PtyTerminal::Options options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "stty raw -echo && exec dd of=/dev/null bs=4096 status=none"};
    return options;
}

// Every cell's character, row after row, trailing blanks left out.
std::string cells(const PtyTerminal& t)
{
    std::string text;
    for (int r = 1; r <= t.rows(); ++r) {
        const std::string row = t.row(r);
        text += row.substr(0, row.find_last_not_of(' ') + 1) + '\n';
    }
    return text;
}

bool atFirstEntry(const PtyTerminal& t)
{
    return t.row(9).rfind(expected_screen::TABLE_RULE, 0) == 0 && t.cursorRow() == FIRST_ROW &&
           t.cursorColumn() == FIRST_COLUMN && t.row(FIRST_ROW).find_first_not_of(' ') == std::string::npos;
}

void waitForFirstEntry(PtyTerminal& t)
{
    if (!t.waitUntil([&] { return atFirstEntry(t); }, 10s)) broken("no first entry", t);
    if (!t.waitForIdle(10s)) broken("not idle at the first entry", t);
}

void waitForFooter(PtyTerminal& t)
{
    if (!t.waitForRow(24, expected_screen::FOOTER_RULE, 10s) || !t.waitForIdle(10s)) broken("no footer", t);
}

// After a key: the program has read it, written all it will, and sleeps.
void waitAsleep(PtyTerminal& t)
{
    const auto asleep = [&] {
        const auto info = processInfo(t.pid());
        return !t.inputWaiting() && info && info->state == 'S';
    };
    if (!t.waitUntil(asleep, 10s)) broken("not asleep after a key", t);
}

// ---- Floods -----------------------------------------------------------------

std::string repeated(std::string_view unit)
{
    std::string bytes;
    while (bytes.size() < MEGABYTE) bytes += unit;
    return bytes;
}

// Letters only: at the footer Return, Space, Ctrl-L and the signal
// characters would each do something.
std::string lettersMegabyte()
{
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < MEGABYTE; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

struct Flood {
    std::string name;
    std::string bytes;
    bool atFooter;  // else in the first entry
};

// The program's processor time for the flood, in milliseconds; after it the
// screen is as it was, and the program goes on.
double programTakes(const Flood& flood)
{
    PtyTerminal t(programOptions(weirsProgram));
    waitForFirstEntry(t);
    if (flood.atFooter) {
        t.type("\r\r");
        waitForFooter(t);
    }
    const std::string screen = cells(t);
    const int row = t.cursorRow(), column = t.cursorColumn();
    const double before = cpuMs(t.pid());
    t.sendBytes(flood.bytes);
    if (!t.waitForIdle(300s)) broken(flood.name + ": never took it all", t);
    if (t.exited()) broken(flood.name + ": the program ended", t);
    const double used = cpuMs(t.pid()) - before;
    if (cells(t) != screen || t.cursorRow() != row || t.cursorColumn() != column)
        broken(flood.name + ": the screen changed from\n" + screen + "to", t);
    if (flood.atFooter) {
        t.type("\r");
        if (!t.waitUntil([&] { return atFirstEntry(t); }, 10s))
            broken(flood.name + ": Return, and no new table", t);
    } else {
        t.type("7");
        if (!t.waitUntil([&] { return t.row(row)[column - 1] == '7'; }, 10s))
            broken(flood.name + ": a digit, and no echo", t);
    }
    return used;
}

double readLoopTakes(const std::string& bytes)
{
    PtyTerminal t(readLoopOptions());
    if (!t.waitUntil([&] { return !(t.modes().c_lflag & ICANON); })) broken("the read loop: no raw mode", t);
    if (!t.waitForIdle(10s)) broken("the read loop: not idle", t);
    const double before = cpuMs(t.pid());
    t.sendBytes(bytes);
    if (!t.waitForIdle(60s)) broken("the read loop never took it all", t);
    return cpuMs(t.pid()) - before;
}

// ---- Beside the yardstick -----------------------------------------------

struct Start {
    double startMs = 0;
    double firstScreenBytes = 0;
    ResidentSet resident;
    std::vector<double> echoMs;  // one for each digit
    double rowBytes = 0;
    double waitCpuMs = 0;  // on the first start only
};

Start measureStart(const char* program, bool waitAtFooter)
{
    Start s;
    const auto start = Clock::now();
    PtyTerminal t(programOptions(program));
    if (!t.waitUntil([&] { return atFirstEntry(t); }, 10s)) broken("no first entry", t);
    s.startMs = msSince(start);
    if (!t.waitForIdle(10s)) broken("not idle at the first entry", t);
    s.firstScreenBytes = static_cast<double>(t.bytesReceived());
    s.resident = residentSet(t.pid());

    for (int i = 0; i < ECHOES; ++i) {
        const char digit = static_cast<char>('1' + i % 9);
        const auto typed = Clock::now();
        t.type(std::string(1, digit));
        const auto shown = [&] {
            return t.row(FIRST_ROW)[FIRST_COLUMN - 1] == digit && t.cursorColumn() == FIRST_COLUMN + 1;
        };
        if (!t.waitUntil(shown)) broken("no echo", t);
        s.echoMs.push_back(msSince(typed));
        waitAsleep(t);
        t.type("\x7f");
        const auto takenBack = [&] {
            return t.row(FIRST_ROW)[FIRST_COLUMN - 1] == ' ' && t.cursorColumn() == FIRST_COLUMN;
        };
        if (!t.waitUntil(takenBack)) broken("no Backspace", t);
        waitAsleep(t);
    }

    const std::size_t beforeRow = t.bytesReceived();
    t.type("33.3\r10\r3.33\r");
    if (!t.waitForRow(FIRST_ROW, expected_screen::FIRST_RESULT) ||
        !t.waitForCursor(FIRST_ROW + 1, FIRST_COLUMN) || !t.waitForIdle())
        broken("no solved row", t);
    s.rowBytes = static_cast<double>(t.bytesReceived() - beforeRow);

    if (waitAtFooter) {
        t.type("\r\r");
        waitForFooter(t);
        const double before = cpuMs(t.pid());
        t.waitUntil([] { return false; }, 2s);
        s.waitCpuMs = cpuMs(t.pid()) - before;
    }
    return s;
}

// ---- SIGTERM in a paste -------------------------------------------------

double signalDuringPasteMs()
{
    PtyTerminal t(programOptions(weirsProgram));
    waitForFirstEntry(t);
    // No Ctrl-C in this one: once the terminal is given back, a Ctrl-C of
    // the rest still coming would end the program by SIGINT first.
    std::string paste = refusedPasteMegabyte();
    std::replace(paste.begin(), paste.end(), '\x03', '\x01');
    const std::string_view rest = std::string_view(paste).substr(paste.size() / 2);
    t.sendBytes(std::string_view(paste).substr(0, paste.size() / 2));
    const auto sent = Clock::now();
    t.signal(SIGTERM);
    // The rest goes on coming, a block at a time, until the program has ended.
    for (std::size_t at = 0; at < rest.size() && !processEnded(t.pid()); at += 4096)
        t.sendBytes(rest.substr(at, 4096));
    while (!processEnded(t.pid()) && Clock::now() - sent < 10s) t.waitUntil([] { return false; }, 1ms);
    const double ms = msSince(sent);
    const auto status = t.waitForExit(10s);
    if (!status || !WIFSIGNALED(*status) || WTERMSIG(*status) != SIGTERM) broken("not ended by SIGTERM", t);
    return ms;
}

// ---- Verdicts -----------------------------------------------------------

bool allWithin = true;

enum class Limit { None, Ratio, Figure };

// One figure beside its reference, and its limit: on the ratio between the
// two, or on the figure itself.
void report(const std::string& name, double figure, double reference, const char* unit,
            Limit kind = Limit::None, double limit = 0)
{
    const double ratio = reference > 0 ? figure / reference : 0;
    char limitText[32] = "-";
    bool within = true;
    if (kind == Limit::Ratio) {
        within = ratio <= limit;
        std::snprintf(limitText, sizeof limitText, "<= %.2f x", limit);
    } else if (kind == Limit::Figure) {
        within = figure <= limit;
        std::snprintf(limitText, sizeof limitText, "<= %.0f %s", limit, unit);
    }
    allWithin = allWithin && within;
    std::printf("%-42s %10.2f %-5s %10.2f %-5s %9.2f x  %-13s %s\n", name.c_str(), figure, unit, reference,
                unit, ratio, limitText, within ? "" : "OVER");
    std::fflush(stdout);
}

void header(const char* title, const char* reference)
{
    std::printf("\n%s\n%-42s %16s %16s %11s  %s\n", title, "", "weirs", reference, "ratio", "limit");
}

}  // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_STARTS;
    if (argc > 2) weirsProgram = argv[2];

    const Flood floods[] = {
        {"a megabyte of arrow keys, an entry", repeated("\x1b[A"), false},
        {"a megabyte of refused paste, an entry", refusedPasteMegabyte(), false},
        {"a megabyte of refused letters, the footer", lettersMegabyte(), true},
    };
    char title[96];
    std::snprintf(title, sizeof title, "Floods: processor time, the least of %d runs", FLOOD_RUNS);
    header(title, "read loop");
    for (const Flood& flood : floods) {
        std::vector<double> program, readLoop;
        for (int i = 0; i < FLOOD_RUNS; ++i) {
            readLoop.push_back(readLoopTakes(flood.bytes));
            program.push_back(programTakes(flood));
        }
        report(flood.name, least(program), least(readLoop), "ms", Limit::Ratio, FLOOD_LIMIT);
    }

    std::vector<Start> program, yardstick;
    for (int i = 0; i < starts; ++i) {
        const bool programFirst = i % 2 == 0;
        const bool waitAtFooter = i == 0;
        if (programFirst) program.push_back(measureStart(weirsProgram, waitAtFooter));
        yardstick.push_back(measureStart(YARDSTICK_PROGRAM, waitAtFooter));
        if (!programFirst) program.push_back(measureStart(weirsProgram, waitAtFooter));
    }
    const auto medians = [&](const std::function<double(const Start&)>& figure) {
        const auto of = [&](const std::vector<Start>& runs) {
            std::vector<double> values;
            for (const Start& s : runs) values.push_back(figure(s));
            return median(values);
        };
        return std::pair{of(program), of(yardstick)};
    };
    const auto echoesUs = [](const std::vector<Start>& runs) {
        std::vector<double> all;
        for (const Start& s : runs) all.insert(all.end(), s.echoMs.begin() + WARM_UP_ECHOES, s.echoMs.end());
        return median(all) * 1000;
    };
    std::snprintf(title, sizeof title, "Beside the yardstick: %d starts each, in turn, medians", starts);
    header(title, "yardstick");
    const auto [bytes, bytesRef] = medians([](const Start& s) { return s.firstScreenBytes; });
    report("first screen written", bytes, bytesRef, "bytes", Limit::Figure, FIRST_SCREEN_LIMIT);
    report("digit typed to digit shown", echoesUs(program), echoesUs(yardstick), "us", Limit::Ratio,
           ECHO_LIMIT);
    const auto [rss, rssRef] = medians([](const Start& s) { return s.resident.currentKiB; });
    report("resident set at the first entry", rss, rssRef, "KiB", Limit::Ratio, RESIDENT_LIMIT);
    const auto [hwm, hwmRef] = medians([](const Start& s) { return s.resident.peakKiB; });
    report("resident peak at the first entry", hwm, hwmRef, "KiB", Limit::Ratio, RESIDENT_LIMIT);
    const auto [first, firstRef] = medians([](const Start& s) { return s.echoMs.front() * 1000; });
    report("the first digit of a start", first, firstRef, "us");
    const auto [startMs, startMsRef] = medians([](const Start& s) { return s.startMs; });
    report("start to first screen", startMs, startMsRef, "ms");
    const auto [row, rowRef] = medians([](const Start& s) { return s.rowBytes; });
    report("one solved row written", row, rowRef, "bytes");
    report("processor time waiting 2 s, the footer", program.front().waitCpuMs, yardstick.front().waitCpuMs,
           "ms");

    std::printf("\n%-42s %10.2f ms\n", "SIGTERM halfway through a paste, to the end", signalDuringPasteMs());
    std::printf(allWithin ? "\nwithin every limit\n" : "\npast a limit\n");
    return allWithin ? 0 : 1;
}
