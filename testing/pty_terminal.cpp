#include "testing/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "testing/process_table.h"

#ifndef WEIRS_PROGRAM
#error "WEIRS_PROGRAM must name the program under test"
#endif

namespace {

bool asleep(pid_t pid)
{
    // A process that is gone gives no info and so counts as not asleep.
    const auto info = processInfo(pid);
    return info && info->state == 'S';
}

// Variables that would make curses ignore the pty's real size or timing.
constexpr const char* CLEARED_VARIABLES[] = {"LINES", "COLUMNS", "ESCDELAY", "TERMINFO", "TERMCAP"};

}  // namespace

PtyTerminal::PtyTerminal() : PtyTerminal(Options{}) {}

// libvterm must be complete before start(), because the program's first output may already change
// properties or ring the bell.
PtyTerminal::PtyTerminal(Options options)
{
    if (options.program.empty()) options.program = WEIRS_PROGRAM;
    rows_ = options.rows;
    columns_ = options.columns;
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, onOutput, this);
    vscreen_ = vterm_obtain_screen(vterm_);
    // Static because libvterm keeps the pointer to this table, not a copy; the object itself comes
    // back through the user pointer, so one table serves every terminal.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = onProperty;
        c.bell = onBell;
        return c;
    }();
    vterm_screen_set_callbacks(vscreen_, &callbacks, this);
    // Without this the screen layer has no second buffer for the program to switch to.
    vterm_screen_enable_altscreen(vscreen_, 1);
    vterm_screen_reset(vscreen_, 1);
    start(std::move(options));
}

void PtyTerminal::start(Options options)
{
    winsize size{};
    if (options.reportsSize) {
        size.ws_row = static_cast<unsigned short>(rows_);
        size.ws_col = static_cast<unsigned short>(columns_);
    }
    std::vector<std::string> argv{options.program};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);

    // As forkpty does, but with the terminal's modes taken before the
    // program can change them: what it must give back.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    tcgetattr(slave, &initialModes_);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        close(master_);
        if (options.controllingTerminal) {
            if (login_tty(slave) != 0) _exit(1);
        } else {
            // A session of its own, which has no controlling terminal until
            // it opens one: the terminal is only its standard descriptors.
            setsid();
            for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(slave, fd);
            if (slave > STDERR_FILENO) close(slave);
        }
        for (const char* name : CLEARED_VARIABLES) unsetenv(name);
        setenv("TERM", options.term.c_str(), 1);
        if (options.term.empty()) unsetenv("TERM");
        for (const auto& [name, value] : options.environment) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // Start from the ordinary signal state, whatever the test runner set.
        for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
        for (const int s : options.ignoredSignals) std::signal(s, SIG_IGN);
        closefrom(STDERR_FILENO + 1);  // nothing of the test runner's but the terminal
        const rlimit noCore{0, 0};     // a test that ends the program by SIGQUIT leaves no core file
        setrlimit(RLIMIT_CORE, &noCore);
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int s : options.blockedSignals) sigaddset(&blocked, s);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
        execv(argp[0], argp.data());
        std::fprintf(stderr, "exec %s: %s\n", argp[0], std::strerror(errno));
        _exit(126);
    }
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);  // a program started by a later test never holds this terminal
}

PtyTerminal::~PtyTerminal()
{
    // Nothing started on the terminal outlives the test, not even a program
    // that ignores the hangup and spins, orphaned, under a shell that ended.
    if (pid_ > 0)
        for (const ProcessInfo& process : processesInSession(pid_)) ::kill(process.pid, SIGKILL);
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vterm_);
}

// Kept until libvterm has returned, and sent then: sending reads the
// program's output, which must not reach libvterm while it is inside a key.
void PtyTerminal::onOutput(const char* bytes, std::size_t length, void* user)
{
    static_cast<PtyTerminal*>(user)->keyBytes_.append(bytes, length);
}

int PtyTerminal::onBell(void* user)
{
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
}

int PtyTerminal::onProperty(VTermProp prop, VTermValue* value, void* user)
{
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean;
    return 1;
}

void PtyTerminal::sendBytes(std::string_view bytes)
{
    constexpr Milliseconds NOTHING_TAKEN_FOR(2000);
    auto lastTaken = std::chrono::steady_clock::now();
    while (!bytes.empty() && master_ >= 0) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            lastTaken = std::chrono::steady_clock::now();
        } else if (n < 0 && errno == EAGAIN) {
            if (std::chrono::steady_clock::now() - lastTaken > NOTHING_TAKEN_FOR)
                throw std::runtime_error("the program reads no input: " + std::to_string(bytes.size()) +
                                         " bytes not sent" + screen());
            pump(Milliseconds(10));  // let the program read before we write more
            if (exited()) return;
        } else if (n < 0 && errno != EINTR) {
            return;  // the program is gone; what it would have read does not matter
        }
    }
}

void PtyTerminal::sendKeyBytes()
{
    std::string bytes;
    bytes.swap(keyBytes_);
    sendBytes(bytes);
}

void PtyTerminal::type(std::string_view keys)
{
    for (const char c : keys) {
        switch (c) {
        case '\r':
            vterm_keyboard_key(vterm_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
            break;
        case '\x7f':
            vterm_keyboard_key(vterm_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
            break;
        case '\x1b':
            vterm_keyboard_key(vterm_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
            break;
        default:
            vterm_keyboard_unichar(vterm_, static_cast<unsigned char>(c), VTERM_MOD_NONE);
        }
        sendKeyBytes();
    }
}

void PtyTerminal::key(int key, VTermModifier modifier)
{
    vterm_keyboard_key(vterm_, static_cast<VTermKey>(key), modifier);
    sendKeyBytes();
}

void PtyTerminal::pump(Milliseconds timeout)
{
    if (master_ >= 0) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) > 0) {
            char buffer[4096];
            bool any = false;
            // What is there, up to a bound: a program that writes without end
            // still leaves the wait its deadline.
            for (int reads = 0; reads < 16; ++reads) {
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n < 0 && errno == EIO) outputEnded_ = status_.has_value();  // the other side is closed
                if (n <= 0) break;
                any = true;
                output_.append(buffer, static_cast<std::size_t>(n));
                vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
            }
            // With nobody left on the other side, poll answers at once: wait
            // out the interval instead of spinning.
            if (!any && (p.revents & POLLHUP)) std::this_thread::sleep_for(timeout);
        }
    } else {
        std::this_thread::sleep_for(timeout);  // nothing to read: only the process to watch
    }
    if (!status_ && pid_ > 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            status_ = status;
            const auto micros = [](const timeval& t) {
                return std::chrono::microseconds(t.tv_sec * 1000000LL + t.tv_usec);
            };
            cpuAtExit_ =
                std::chrono::duration_cast<Milliseconds>(micros(usage.ru_utime) + micros(usage.ru_stime));
        }
    }
}

// The condition is tested before the clock and the end of the program, so it is tested at least
// once even with no time left, and again after the last output came in.
bool PtyTerminal::waitUntil(const std::function<bool()>& condition, Milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end || finished()) return false;
        // The cast rounds down: with 0.4 ms left it gives 0, and poll would return at once, over
        // and over; the added millisecond makes it wait.
        pump(std::min(Milliseconds(20),
                      std::chrono::duration_cast<Milliseconds>(end - now) + Milliseconds(1)));
    }
}

// Compares from the first column on; what follows the text in the row does not matter.
bool PtyTerminal::waitForRow(int r, std::string_view text, Milliseconds deadline)
{
    return waitUntil([&] { return row(r).substr(0, text.size()) == text; }, deadline);
}

// Searches what screen() returns, so row numbers and the cursor line can match as well, and text
// that wraps is broken up by the next row's label.
bool PtyTerminal::waitForText(std::string_view text, Milliseconds deadline)
{
    return waitUntil([&] { return screen().find(text) != std::string::npos; }, deadline);
}

bool PtyTerminal::waitForCursor(int r, int column, Milliseconds deadline)
{
    return waitUntil([&] { return cursorRow() == r && cursorColumn() == column; }, deadline);
}

// `count` is the total since the terminal was made, not since this call.
bool PtyTerminal::waitForBells(int count, Milliseconds deadline)
{
    return waitUntil([&] { return bells_ >= count; }, deadline);
}

// Nothing left in the terminal's input queue: every byte sent has been read.
bool PtyTerminal::inputTaken() const
{
    if (master_ < 0) return true;
    const char* slave = ptsname(master_);
    // The slave's queue holds what the program has yet to read; the master's would hold its
    // output. O_NOCTTY keeps the terminal from becoming the test runner's own.
    const int fd = slave ? open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
    if (fd < 0) return true;
    int waiting = 0;
    ioctl(fd, FIONREAD, &waiting);
    close(fd);
    return waiting == 0;
}

// A single quiet look could fall in a pause of the program's work, so two in a row are needed.
// Comparing processor time catches a process that woke and fell asleep again between looks without
// writing anything.
bool PtyTerminal::waitForIdle(Milliseconds deadline, pid_t process)
{
    const pid_t watched = process > 0 ? process : pid_;
    // For our own program cpuTime() still answers after it has been reaped; another process has
    // only /proc.
    const auto cpuNow = [&] { return watched == pid_ ? cpuTime() : processCpuTime(watched); };
    const auto end = std::chrono::steady_clock::now() + deadline;
    int quietLooks = 0;
    while (std::chrono::steady_clock::now() < end) {
        // An ended process will do nothing more, so that counts as idle.
        if (watched == pid_ ? exited() : processEnded(watched)) return true;
        const std::size_t bytes = output_.size();
        const auto cpu = cpuNow();
        pump(Milliseconds(50));
        const bool quiet = bytes == output_.size() && cpu == cpuNow() && inputTaken() && asleep(watched);
        // Any sign of work starts the count again: quiet, busy, quiet, quiet returns after the
        // fourth look.
        quietLooks = quiet ? quietLooks + 1 : 0;
        if (quietLooks >= 2) return true;
    }
    return false;
}

// After hangUp() nothing can be read, so the exit alone is enough. A child still holding the
// terminal open keeps finished() false, and the status then comes back only at the deadline. It is
// the raw wait status, for WIFEXITED and the like.
std::optional<int> PtyTerminal::waitForExit(Milliseconds deadline)
{
    // Everything the program wrote is read too, so that the screen is final.
    waitUntil([&] { return finished() || (exited() && master_ < 0); }, deadline);
    return status_;
}

// Gives one character per column, so column n is at index n - 1. Empty cells become spaces and
// anything outside ASCII '?', with combining characters dropped.
std::string PtyTerminal::row(int r) const
{
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(vscreen_, VTermPos{r - 1, column}, &cell);
        const uint32_t c = cell.chars[0];
        text += c == 0 ? ' ' : c < 128 ? static_cast<char>(c) : '?';
    }
    return text;
}

// Compares with libvterm's current default colours, so an empty cell passes only if it was not
// cleared in another colour.
bool PtyTerminal::plainRow(int r) const
{
    VTermColor foreground{};
    VTermColor background{};
    vterm_state_get_default_colors(vterm_obtain_state(vterm_), &foreground, &background);
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(vscreen_, VTermPos{r - 1, column}, &cell);
        const VTermScreenCellAttrs& a = cell.attrs;
        if (a.bold || a.underline || a.italic || a.blink || a.reverse || a.strike) return false;
        if (!vterm_color_is_equal(&cell.fg, &foreground) || !vterm_color_is_equal(&cell.bg, &background))
            return false;
    }
    return true;
}

// Looks at the state future text would be written in, not at cells already drawn.
bool PtyTerminal::penPlain() const
{
    const VTermState* state = vterm_obtain_state(vterm_);
    for (const VTermAttr attr :
         {VTERM_ATTR_BOLD, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE}) {
        VTermValue value{};
        if (vterm_state_get_penattr(state, attr, &value) && value.boolean) return false;
    }
    // Underline is a number in libvterm, its style, where 0 means none; the attributes above are
    // booleans.
    VTermValue underline{};
    if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &underline) && underline.number != 0)
        return false;
    VTermColor foreground{};
    VTermColor background{};
    vterm_state_get_default_colors(state, &foreground, &background);
    VTermValue colour{};
    if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &colour) &&
        !vterm_color_is_equal(&colour.color, &foreground))
        return false;
    if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &colour) &&
        !vterm_color_is_equal(&colour.color, &background))
        return false;
    return true;
}

std::string PtyTerminal::screen() const
{
    // The leading newline puts the first row at the margin in a failure message.
    std::string text = "\n";
    for (int r = 1; r <= rows_; ++r) {
        std::string line = row(r);
        // In a blank row nothing is found, and npos + 1 is 0, so the whole row is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += (r < 10 ? " " : "") + std::to_string(r) + "|" + line + "\n";
    }
    text += "cursor " + std::to_string(cursorRow()) + "," + std::to_string(cursorColumn()) +
            (cursorVisible_ ? " visible" : " hidden") + ", bells " + std::to_string(bells_) + "\n";
    return text;
}

int PtyTerminal::cursorRow() const
{
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    // libvterm counts from 0, the tests from 1.
    return pos.row + 1;
}

int PtyTerminal::cursorColumn() const
{
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return pos.col + 1;
}

void PtyTerminal::writeFromOutside(std::string_view text)
{
    const char* slave = master_ >= 0 ? ptsname(master_) : nullptr;
    const int fd = slave ? open(slave, O_WRONLY | O_NOCTTY | O_NONBLOCK) : -1;
    if (fd < 0) throw std::runtime_error("cannot open the terminal");
    // The terminal's output may be full of what the program wrote: read it
    // meanwhile, for as long as the rest is taken.
    const auto end = std::chrono::steady_clock::now() + Milliseconds(2000);
    while (!text.empty() && std::chrono::steady_clock::now() < end) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n > 0)
            text.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        else
            pump(Milliseconds(10));
    }
    close(fd);
    if (!text.empty()) throw std::runtime_error("short write to the terminal");
}

// On Linux the master answers for the modes of the slave.
termios PtyTerminal::modes() const
{
    termios t{};
    if (master_ < 0 || tcgetattr(master_, &t) != 0) throw std::runtime_error("the terminal is closed");
    return t;
}

void PtyTerminal::setModes(const termios& modes)
{
    if (master_ < 0 || tcsetattr(master_, TCSANOW, &modes) != 0)
        throw std::runtime_error("cannot set the modes");
}

void PtyTerminal::setOutputFlow(bool on)
{
    const char* slave = master_ >= 0 ? ptsname(master_) : nullptr;
    const int fd = slave ? open(slave, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
    if (fd < 0) throw std::runtime_error("cannot open the terminal");
    const int done = tcflow(fd, on ? TCOON : TCOOFF);
    close(fd);
    if (done != 0) throw std::runtime_error("cannot change the terminal's flow");
}

pid_t PtyTerminal::foregroundGroup() const
{
    return master_ >= 0 ? tcgetpgrp(master_) : -1;
}

// Three sizes must agree: the one row() and screen() count by, libvterm's grid and the kernel's.
void PtyTerminal::resize(int rows, int columns)
{
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

// Reaches this one process, not its group as Ctrl-C would.
void PtyTerminal::signal(int signal)
{
    ::kill(pid_, signal);
}

// May be called again without harm. The kernel sends SIGHUP to a session that has this as its
// controlling terminal; pump() then only watches the process.
void PtyTerminal::hangUp()
{
    if (master_ >= 0) close(master_);
    master_ = -1;
}

PtyTerminal::Milliseconds PtyTerminal::cpuTime() const
{
    return status_ ? cpuAtExit_ : processCpuTime(pid_);
}

TempDirectory::TempDirectory()
{
    // mkdtemp replaces the X's in place, so afterwards the string is the directory's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "weirs-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory()
{
    // With an error code remove_all reports failure without throwing a filesystem error from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::writeScript(const std::string& name, const std::string& body) const
{
    const std::string file = path_ + "/" + name;
    // The unnamed stream is closed at the end of this statement; a script still open for writing
    // could not be executed.
    std::ofstream(file) << "#!/bin/sh\n" << body;
    chmod(file.c_str(), 0755);
    return file;
}

std::string TempDirectory::readFile(const std::string& name) const
{
    std::ifstream in(path_ + "/" + name);
    std::stringstream text;
    // With no such file nothing is copied and the text stays empty.
    text << in.rdbuf();
    return text.str();
}
