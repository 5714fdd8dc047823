#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The real program on a pseudo-terminal, its output rendered by libvterm:
// what a person would see, and keys sent as a terminal sends them.
//
// Nothing here sleeps a fixed time: every wait is for a condition on the
// screen or the process, with a deadline.
class PtyTerminal {
public:
    using Milliseconds = std::chrono::milliseconds;

    struct Options {
        std::string program;                 // default: the weirs built with these tests
        std::vector<std::string> arguments;  // after the program name
        int rows = 25;
        int columns = 80;
        // false: the terminal reports no size (0 x 0, as a serial line
        // does), though it shows `rows` x `columns`.
        bool reportsSize = true;
        std::string term = "xterm-256color";
        // Added to (or, with an empty value, removed from) the environment.
        std::vector<std::pair<std::string, std::string>> environment;
        // Signals the program starts with ignored, as under nohup.
        std::vector<int> ignoredSignals;
        // Signals the program starts with blocked, as a parent's mask leaves them.
        std::vector<int> blockedSignals;
        // false: the program's standard input, output and error are the
        // terminal, but it is in a session of its own with no controlling
        // terminal, as after setsid(1).
        bool controllingTerminal = true;
    };

    PtyTerminal();
    explicit PtyTerminal(Options options);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    pid_t pid() const { return pid_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Keys. type(): characters, '\r' as Return, '\x7f' as Backspace,
    // '\x1b' as Escape; key(): function and cursor keys as the terminal sends
    // them in its current keypad mode.
    void type(std::string_view keys);
    void key(int key, VTermModifier modifier = VTERM_MOD_NONE);  // a VTermKey, or VTERM_KEY_FUNCTION(n)
    // Throws when the program takes none of the bytes for two seconds while
    // its input is full: a program that has stopped reading would
    // otherwise hold the test here for good.
    void sendBytes(std::string_view bytes);

    // The screen, 1-based: one row's full width, or every row (trailing
    // spaces trimmed) for failure messages.
    std::string row(int row) const;
    // No cell of the row has an attribute (bold, underline, reverse, colour...).
    bool plainRow(int row) const;
    std::string screen() const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    bool altScreen() const { return altScreen_; }
    // The pen libvterm writes with has no attribute and the default colours.
    bool penPlain() const;
    int bells() const { return bells_; }
    std::size_t bytesReceived() const { return output_.size(); }
    // Every byte written to the terminal so far, by the program and from
    // outside, in the order the terminal got them.
    const std::string& output() const { return output_; }

    // Reads output until `condition` holds or the deadline passes; false at
    // once when the program has ended and all it wrote has been read.
    bool waitUntil(const std::function<bool()>& condition, Milliseconds deadline = Milliseconds(5000));
    bool waitForRow(int row, std::string_view text, Milliseconds deadline = Milliseconds(5000));
    bool waitForText(std::string_view text, Milliseconds deadline = Milliseconds(5000));
    bool waitForCursor(int row, int column, Milliseconds deadline = Milliseconds(5000));
    bool waitForBells(int count, Milliseconds deadline = Milliseconds(5000));
    // Waits until the program (or `process`, one it started) has taken
    // every key sent and is asleep waiting for the next one, with no output
    // coming: seen twice, 50 ms apart.
    bool waitForIdle(Milliseconds deadline = Milliseconds(5000), pid_t process = -1);
    // Bytes sent are in the terminal's input queue, unread: the terminal has
    // taken them in (and echoed them, or not, as its modes said then).
    bool inputWaiting() const { return !inputTaken(); }
    // The wait status once the process has ended and all it wrote has been
    // read, or nothing when it has not ended by the deadline.
    std::optional<int> waitForExit(Milliseconds deadline = Milliseconds(5000));
    bool exited() const { return status_.has_value(); }
    // The program has ended and everything it wrote has been read.
    bool finished() const { return exited() && outputEnded_; }

    // Writes straight to the terminal, past the program, as a background job
    // or a `wall` message would.
    void writeFromOutside(std::string_view text);
    // The terminal's modes as the program left them (the pty's line discipline).
    termios modes() const;
    // Sets the terminal's modes past the program, as stty run elsewhere would.
    void setModes(const termios& modes);
    // Stops the terminal's output from outside, or starts it again
    // (tcflow TCOOFF, TCOON on the terminal itself, as stty -F's caller
    // would): stopped, the terminal takes none of what the program writes,
    // as a frozen emulator or an ssh channel that no longer drains.
    void setOutputFlow(bool on);
    // The process group the terminal sends its signals to (Ctrl-C, Ctrl-Z).
    pid_t foregroundGroup() const;
    // The terminal's modes as they were before the program could run.
    const termios& initialModes() const { return initialModes_; }
    void resize(int rows, int columns);
    void signal(int signal);
    // Hangs up: closes our side of the pseudo-terminal.
    void hangUp();
    // Processor time the process has used so far (all of it, once ended).
    Milliseconds cpuTime() const;

private:
    void start(Options options);
    void pump(Milliseconds timeout);
    void sendKeyBytes();
    bool inputTaken() const;
    static int onBell(void* user);
    static int onProperty(VTermProp prop, VTermValue* value, void* user);
    static void onOutput(const char* bytes, std::size_t length, void* user);

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    Milliseconds cpuAtExit_{0};
    VTerm* vterm_ = nullptr;
    VTermScreen* vscreen_ = nullptr;
    int rows_ = 25;
    int columns_ = 80;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    int bells_ = 0;
    std::string output_;
    std::string keyBytes_;  // what libvterm sends for the key being typed
    termios initialModes_{};
    bool outputEnded_ = false;  // the other side is closed and nothing is left to read
};

// A temporary directory, removed with everything in it.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    const std::string& path() const { return path_; }
    // Writes an executable shell script named `name` into the directory.
    std::string writeScript(const std::string& name, const std::string& body) const;
    // The whole text of the file `name` in the directory; empty if there is none.
    std::string readFile(const std::string& name) const;

private:
    std::string path_;
};
