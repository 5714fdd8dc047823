#include "console/terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

void TerminalOutput::add(std::string_view bytes)
{
    if (!lost_) queue_.append(bytes);
}

void TerminalOutput::flush() noexcept
{
    while (waiting()) {
        if (!own_) {
            pollfd room{descriptor_, POLLOUT, 0};
            if (poll(&room, 1, 0) <= 0 || (room.revents & POLLOUT) == 0) return;
        }
        const ssize_t count = ::write(descriptor_, queue_.data() + written_, queue_.size() - written_);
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

void TerminalOutput::drop() noexcept
{
    queue_.clear();
    written_ = 0;
}

void TerminalOutput::lose() noexcept
{
    lost_ = true;
    drop();
}
