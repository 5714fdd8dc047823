#include "console/terminal/terminal_output.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A write no larger than what a terminal that poll finds writable takes
// without waiting, where the descriptor may block.
constexpr std::size_t SHARED_PIECE = 256;

}  // namespace

void TerminalOutput::add(std::string_view bytes) noexcept
{
    if (lost_ || bytes.empty()) return;
    try {
        units_.push_back(queue_.size());
        queue_.append(bytes);
    } catch (...) {
        drop();
    }
}

void TerminalOutput::flush() noexcept
{
    while (waiting()) {
        std::size_t piece = queue_.size() - written_;
        if (!own_) {
            pollfd room{descriptor_, POLLOUT, 0};
            if (poll(&room, 1, 0) <= 0 || (room.revents & POLLOUT) == 0) return;
            piece = std::min(piece, SHARED_PIECE);
        }
        const ssize_t count = ::write(descriptor_, queue_.data() + written_, piece);
        if (count > 0) {
            written_ += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            // Full for now (EAGAIN), or gone (EIO after a hangup).
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) drop();
            return;
        }
    }
    drop();  // all written: the room is kept for the next
}

void TerminalOutput::dropUnstarted() noexcept
{
    // The first unit that begins where what has gone out ends, or later.
    const auto unstarted = std::lower_bound(units_.begin(), units_.end(), written_);
    if (unstarted == units_.end()) return;
    queue_.resize(*unstarted);
    units_.erase(unstarted, units_.end());
    if (!waiting()) drop();
}

void TerminalOutput::sendNow(std::string_view bytes) noexcept
{
    dropUnstarted();
    add(bytes);
    flush();
    if (waiting() && !lost_) {
        tcflush(descriptor_, TCOFLUSH);
        drop();
        add(bytes);
        flush();
    }
    drop();
}

void TerminalOutput::drop() noexcept
{
    queue_.clear();
    units_.clear();
    written_ = 0;
}

void TerminalOutput::lose() noexcept
{
    lost_ = true;
    drop();
}
