// Preloaded into the program by the race and crash tests. It widens the
// windows in which a signal could be lost, by sleeping before the key
// wait's ppoll, before the terminal's modes are given back, before
// the execv that starts the menu program, before the program sets the
// terminal's modes from the background (which stops it by SIGTTOU until
// fg), and before each read of the terminal once the key
// wait has woken; it makes the key wait overflow the stack; it stands in
// for a crash handler that was there before the program's; it starts the
// program with SIGTTOU blocked, as a parent's mask may; and it hides the
// program's parent, as a process table that cannot be read does. Set in
// the environment:
//   WEIRS_PPOLL_DELAY_MS, WEIRS_GIVE_BACK_DELAY_MS, WEIRS_EXECV_DELAY_MS,
//   WEIRS_TTOU_DELAY_MS, WEIRS_READ_DELAY_MS: the delays;
//   WEIRS_WINDOW_MARK: a file created each time a window opens;
//   WEIRS_OVERFLOW_IN_PPOLL: ppoll recurses until the stack is gone;
//   WEIRS_CRASH_HANDLER_MARK: a file the earlier crash handler writes the
//   signal's number to before the process dies by it;
//   WEIRS_TTOU_BLOCKED: SIGTTOU blocked before the program starts;
//   WEIRS_NO_PARENT: getppid() answers 0.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// Kept true where the compiler cannot see it, so that the recursion below
// is not proved endless and dropped.
volatile bool keepRecursing = true;

// A kilobyte of stack per call, which the compiler must keep.
[[gnu::noinline]] int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (!keepRecursing) return frame[0];
    return recurse(depth + 1) + frame[0];
}

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
const char* crashMark = nullptr;

// Async-signal-safe: the number by hand, one open and write, then the
// default action.
extern "C" void earlierCrashHandler(int signal)
{
    char number[4];
    int length = 0;
    for (int rest = signal; rest > 0 && length < 3; rest /= 10) ++length;
    for (int i = length - 1, rest = signal; i >= 0; --i, rest /= 10)
        number[i] = static_cast<char>('0' + rest % 10);
    const int fd = open(crashMark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const ssize_t written = write(fd, number, static_cast<std::size_t>(length));
        static_cast<void>(written);
        close(fd);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

[[gnu::constructor]] void setUp()
{
    if (std::getenv("WEIRS_TTOU_BLOCKED") != nullptr) {
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
    }
    crashMark = std::getenv("WEIRS_CRASH_HANDLER_MARK");
    if (crashMark == nullptr) return;
    for (const int signal : CRASH_SIGNALS) std::signal(signal, earlierCrashHandler);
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
    if (std::getenv("WEIRS_OVERFLOW_IN_PPOLL") != nullptr) recurse(0);
    static const auto real = next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    return real(fds, count, timeout, mask);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    if (isatty(fd)) openWindow("WEIRS_READ_DELAY_MS");
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    return real(fd, buffer, count);
}

extern "C" int tcsetattr(int fd, int when, const termios* modes)
{
    const pid_t foreground = tcgetpgrp(fd);
    if (foreground > 0 && foreground != getpgrp()) openWindow("WEIRS_TTOU_DELAY_MS");
    // The program's own modes never echo: modes that do are the user's, given back.
    if ((modes->c_lflag & ECHO) != 0) openWindow("WEIRS_GIVE_BACK_DELAY_MS");
    static const auto real = next<int (*)(int, int, const termios*)>("tcsetattr");
    return real(fd, when, modes);
}

extern "C" pid_t getppid()
{
    static const auto real = next<pid_t (*)()>("getppid");
    return std::getenv("WEIRS_NO_PARENT") != nullptr ? 0 : real();
}

extern "C" int execv(const char* path, char* const argv[])
{
    openWindow("WEIRS_EXECV_DELAY_MS");
    static const auto real = next<int (*)(const char*, char* const[])>("execv");
    return real(path, argv);
}
