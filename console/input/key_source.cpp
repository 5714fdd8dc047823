#include "console/input/key_source.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "console/terminal/job_control.h"
#include "console/terminal/signal_policy.h"
#include "console/terminal/terminal_state.h"

namespace {

// What one read takes at most: one turn of the loop, after which the
// signals are looked at again.
constexpr std::size_t READ_BLOCK = 4096;

using Clock = InputParser::Clock;

timespec timespecOf(Clock::duration left)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return {static_cast<std::time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

KeySource::KeySource(SignalPolicy& signals, const JobControl& jobs, InputParser parser)
    : signals_(signals), jobs_(jobs), parser_(std::move(parser))
{
}

TerminalEvent KeySource::next()
{
    for (;;) {
        signals_.takePending();
        if (const int signal = signals_.caught()) return Signalled{signal};
        // Before anything is read: continued, the screen may be another
        // program's, and in the background the terminal is the shell's.
        if (jobs_.due()) return JobControlDue{};
        if (signals_.takeResized()) return Resized{};
        if (!parsed_.empty()) {
            InputEvent event = std::move(parsed_.front());
            parsed_.pop_front();
            if (const auto* typed = std::get_if<TerminalSignal>(&event)) {
                // As the terminal would: what is waiting discarded, and the
                // signal sent to the whole group, which a shell without job
                // control that runs the program belongs to. Ctrl-Z to the
                // program alone: job control stops the group once the
                // terminal is given back, so that the shell does not take
                // it back before then.
                if (typed->discardInput) {
                    parsed_.clear();
                    tcflush(STDIN_FILENO, TCIFLUSH);
                }
                if (typed->signal == SIGTSTP)
                    raise(SIGTSTP);
                else
                    kill(0, typed->signal);
                continue;
            }
            if (auto* paste = std::get_if<Paste>(&event)) return std::move(*paste);
            if (const auto* repaint = std::get_if<Repaint>(&event)) return *repaint;
            return std::get<Key>(event);
        }
        const auto deadline = parser_.deadline();
        timespec untilDeadline{};
        if (deadline) {
            const auto left = *deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                for (auto& event : parser_.expire(Clock::now())) parsed_.push_back(std::move(event));
                continue;
            }
            untilDeadline = timespecOf(left);
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&input, 1, deadline ? &untilDeadline : nullptr, signals_.waitMask()) > 0 && !read())
            return TerminalLost{};
    }
}

bool KeySource::read()
{
    char bytes[READ_BLOCK];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count > 0) {
        emptyWakes_.byteRead();
        for (auto& event : parser_.feed({bytes, static_cast<std::size_t>(count)}, Clock::now()))
            parsed_.push_back(std::move(event));
        return true;
    }
    // Nothing there: a signal came, the program is now in the background
    // (the read fails, SIGTTIN held off), or the terminal has gone.
    if (count < 0 && errno == EINTR) return true;
    if (!terminalThere()) return false;
    return !emptyWakes_.wokeForNothing();
}
