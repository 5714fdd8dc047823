// weirs beside the yardstick, a bare curses program drawing the same screen:
// start-up time, bytes for the first screen, echo time, bytes for a solved
// row, memory, and processor time while waiting. The two run in turn, A B A
// B ..., and the medians are compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testing/expected_screen.h"
#include "testing/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The results of one run. Every field is a double so that main's table can reach each through a
// `double Figures::*`.
struct Figures {
    double startMs = 0;
    double firstScreenBytes = 0;
    double echoMs = 0;
    double rowBytes = 0;
    double residentKiB = 0;
    double waitCpuMs = 0;
};

// Scans the process's status file for its VmRSS line; stod skips the blanks and stops at the unit,
// so "VmRSS:   5120 kB" gives 5120. Without such a line the result is 0.
double residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    return 0;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// std::exit does not unwind the stack, so the caller's PtyTerminal is not destroyed on this way
// out.
[[noreturn]] void fail(const char* what, const PtyTerminal& t)
{
    std::fprintf(stderr, "interactive: %s%s\n", what, t.screen().c_str());
    std::exit(1);
}

// Takes one program through a whole session on a terminal of its own. The steps depend on each
// other: each waits for the screen the previous one leads to, and bytes are counted only once
// output is idle.
Figures measure(const std::string& program)
{
    Figures f;
    PtyTerminal::Options options;
    options.program = program;
    // Started before the terminal is constructed, so that the constructor's work counts as
    // start-up.
    const auto start = Clock::now();
    PtyTerminal t(options);
    if (!t.waitUntil([&] {
            // The rule alone is not enough: the cursor must also stand in the first flowrate
            // entry, ready for typing.
            return t.row(9).rfind(expected_screen::TABLE_RULE, 0) == 0 && t.cursorRow() == 10 &&
                   t.cursorColumn() == 2;
        }))
        fail("no first screen", t);
    f.startMs = msSince(start);
    if (!t.waitForIdle()) fail("not idle", t);
    f.firstScreenBytes = static_cast<double>(t.bytesReceived());
    f.residentKiB = residentKiB(t.pid());

    const auto typed = Clock::now();
    t.type("3");
    // Index 1 of the row's text is screen column 2, where the flowrate starts.
    if (!t.waitUntil([&] { return t.row(10)[1] == '3'; })) fail("no echo", t);
    f.echoMs = msSince(typed);

    if (!t.waitForIdle()) fail("not idle", t);
    // Read after the echo has settled, so the first digit's bytes stay out of the row's figure.
    const std::size_t beforeRow = t.bytesReceived();
    // The 3 typed above is still in the entry, so the flowrate becomes 33.3. With length 10 and
    // coeff 3.33 the head comes out as 1, and no fourth entry is asked for.
    t.type("3.3\r10\r3.33\r");
    if (!t.waitForRow(10, expected_screen::FIRST_RESULT) || !t.waitForCursor(11, 2) || !t.waitForIdle())
        fail("no solved row", t);
    f.rowBytes = static_cast<double>(t.bytesReceived() - beforeRow);

    // Flowrate and length left empty end the table and bring up the footer, whose rule is on row
    // 24.
    t.type("\r\r");
    if (!t.waitForRow(24, std::string(79, '-')) || !t.waitForIdle()) fail("no footer", t);
    const auto cpuBefore = t.cpuTime();
    // The condition is never true, so this lets the full two seconds pass at the footer.
    t.waitUntil([] { return false; }, 2s);
    f.waitCpuMs = static_cast<double>((t.cpuTime() - cpuBefore).count());
    return f;
}

// Sorts its own copy. The values must not be empty; an even count averages the middle two, so 4,
// 1, 3, 2 gives 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number; raising it to 1 keeps median from getting an empty
    // list.
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<Figures> program, yardstick;
    for (int i = 0; i < pairs; ++i) {
        program.push_back(measure(WEIRS_PROGRAM));
        yardstick.push_back(measure(YARDSTICK_PROGRAM));
    }
    struct Row {
        const char* name;
        double Figures::*field;
        const char* unit;
        double target;  // highest ratio allowed; 0: must be zero itself
    };
    const Row rows[] = {
        {"start to first screen", &Figures::startMs, "ms", 1.2},
        {"first screen written", &Figures::firstScreenBytes, "bytes", 1.1},
        {"digit typed to digit shown", &Figures::echoMs, "ms", 1.2},
        {"one solved row written", &Figures::rowBytes, "bytes", 1.1},
        {"resident memory", &Figures::residentKiB, "KiB", 1.3},
        {"processor time waiting 2 s", &Figures::waitCpuMs, "ms", 0},
    };
    std::printf("%d pairs, medians\n", pairs);
    std::printf("%-28s %16s %16s %7s %7s\n", "", "weirs", "yardstick", "ratio", "target");
    bool met = true;
    for (const auto& r : rows) {
        std::vector<double> a, b;
        for (const auto& f : program) a.push_back(f.*r.field);
        for (const auto& f : yardstick) b.push_back(f.*r.field);
        const double ma = median(a), mb = median(b);
        // A yardstick of 0 cannot be divided by: 99 then stands for a miss, and 1 for both being
        // 0.
        const double ratio = mb > 0 ? ma / mb : (ma > 0 ? 99 : 1);
        const bool ok = r.target == 0 ? ma == 0 : ratio <= r.target;
        met = met && ok;
        // to_string(1.2) is "1.200000"; three characters keep "1.2".
        const std::string target = r.target == 0 ? "0 ms" : "<= " + std::to_string(r.target).substr(0, 3);
        std::printf("%-28s %10.2f %-5s %10.2f %-5s %7.2f %7s %s\n", r.name, ma, r.unit, mb, r.unit, ratio,
                    target.c_str(), ok ? "" : "MISSED");
    }
    std::printf(met ? "all targets met\n" : "some targets missed\n");
    return 0;
}
