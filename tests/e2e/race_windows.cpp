// Preloaded into the program by the race tests: widens the windows in which
// a signal could be lost, by sleeping before the key wait's ppoll, before
// curses' endwin as the terminal is given back, and before the execv that
// starts the menu program. Set in the environment: WEIRS_PPOLL_DELAY_MS,
// WEIRS_ENDWIN_DELAY_MS, WEIRS_EXECV_DELAY_MS, and WEIRS_WINDOW_MARK, a
// file created each time a window opens.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Sleeps the whole delay even when a signal handler cuts the sleep short.
void openWindow(const char* delayVariable)
{
    const char* delay = std::getenv(delayVariable);
    if (delay == nullptr) return;
    if (const char* mark = std::getenv("WEIRS_WINDOW_MARK")) close(open(mark, O_WRONLY | O_CREAT, 0644));
    const long ms = std::strtol(delay, nullptr, 10);
    timespec left{ms / 1000, (ms % 1000) * 1000000};
    const int saved = errno;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    openWindow("WEIRS_PPOLL_DELAY_MS");
    static const auto real = next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    return real(fds, count, timeout, mask);
}

extern "C" int endwin()
{
    openWindow("WEIRS_ENDWIN_DELAY_MS");
    static const auto real = next<int (*)()>("endwin");
    return real();
}

extern "C" int execv(const char* path, char* const argv[])
{
    openWindow("WEIRS_EXECV_DELAY_MS");
    static const auto real = next<int (*)(const char*, char* const[])>("execv");
    return real(path, argv);
}
