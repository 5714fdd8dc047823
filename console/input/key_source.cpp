#include "console/input/key_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

using Clock = InputParser::Clock;

timespec timespecOf(Clock::duration left)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return {static_cast<std::time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

KeySource::KeySource(InputParser parser, int input) : parser_(std::move(parser)), input_(input) {}

std::optional<InputEvent> KeySource::next()
{
    if (taken_ == parsed_.size()) {
        parsed_.clear();
        taken_ = 0;
        return std::nullopt;
    }
    return std::move(parsed_[taken_++]);
}

KeySource::Wake KeySource::wait(const sigset_t* mask, int output)
{
    const auto deadline = parser_.deadline();
    timespec untilDeadline{};
    int ready = 0;
    if (deadline) {
        const auto left = *deadline - Clock::now();
        if (left > Clock::duration::zero()) untilDeadline = timespecOf(left);
    }
    if (!deadline || untilDeadline.tv_sec > 0 || untilDeadline.tv_nsec > 0) {
        pollfd fds[] = {{input_, POLLIN, 0}, {output, POLLOUT, 0}};
        ready = ppoll(fds, output >= 0 ? 2 : 1, deadline ? &untilDeadline : nullptr, mask);
        if (ready < 0) return errno == EINTR ? Wake::Signalled : Wake::NothingRead;
        if (ready > 0 && fds[0].revents == 0) return Wake::Writable;
    }
    // Input, or the deadline: either way what is waiting is read first.
    const long count = ready > 0 || inputWaiting() ? read() : 0;
    if (count > 0) {
        emptyWakes_.byteRead();
        return Wake::Read;
    }
    if (count < 0 && errno == EINTR) return Wake::Signalled;
    if (ready == 0) {  // the deadline, and the terminal silent
        parser_.expire(Clock::now(), parsed_);
        return Wake::Expired;
    }
    // Nothing there: the program is now in the background (the read fails,
    // SIGTTIN held off), or the terminal has gone.
    return emptyWakes_.wokeForNothing() ? Wake::StoppedAnswering : Wake::NothingRead;
}

bool KeySource::inputWaiting() const
{
    pollfd input{input_, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

long KeySource::read()
{
    char bytes[READ_BLOCK];
    const ssize_t count = ::read(input_, bytes, sizeof bytes);
    if (count > 0) parser_.feed({bytes, static_cast<std::size_t>(count)}, Clock::now(), parsed_);
    return count;
}
