#include "console/key_source.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "console/job_control.h"
#include "console/signal_policy.h"
#include "console/terminal_state.h"

namespace {

// What a byte that is no character of the locale is read as: one refused key.
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;
// Long enough for any link to bring the next part of a paste: a paste whose
// end marker has not come after this is cut off.
constexpr std::chrono::milliseconds PASTE_SILENCE{2000};
// What one turn of the key loop reads at most before it looks at the
// signals again.
constexpr int READ_TURN = 256;

CursesKey cursesKey(int code)
{
    switch (code) {
    case KEY_ENTER:
        return CursesKey::Enter;
    case KEY_BACKSPACE:
        return CursesKey::Backspace;
    default:
        return CursesKey::Other;
    }
}

TerminalEvent asTerminalEvent(const KeyEvent& event)
{
    return std::visit([](const auto& e) -> TerminalEvent { return e; }, event);
}

// Woken for input that is not there.
bool nothingWaiting()
{
    int waiting = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0;
}

}  // namespace

Key decodeKey(int cursesCode)
{
    return std::get<Key>(*KeyReader().decoded(cursesKey(cursesCode)));
}

KeySource::KeySource(_win_st* window, SignalPolicy& signals, const JobControl& jobs, KeyReader reader,
                     std::chrono::milliseconds pause)
    : window_(window), signals_(signals), jobs_(jobs), reader_(std::move(reader)), pause_(pause)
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
        bool more = false;
        if (auto event = readAvailable(more)) return *event;
        if (more) continue;
        if (!terminalThere()) return TerminalLost{};
        timespec untilDeadline{};
        const timespec* timeout = nullptr;
        if (unfinished()) {
            const auto left = deadline() - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds::zero()) {
                if (const auto event = deadlinePassed()) return asTerminalEvent(*event);
                continue;
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            untilDeadline = {static_cast<std::time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            timeout = &untilDeadline;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&input, 1, timeout, signals_.waitMask()) > 0 && nothingWaiting() &&
            emptyWakes_.wokeForNothing())
            return TerminalLost{};
    }
}

bool KeySource::unfinished() const
{
    return reader_.inSequence() || reader_.inPaste() || characters_.pending();
}

std::chrono::steady_clock::time_point KeySource::deadline() const
{
    return lastByte_ + (reader_.inPaste() ? PASTE_SILENCE : pause_);
}

std::optional<KeyEvent> KeySource::deadlinePassed()
{
    if (characters_.pending()) {
        characters_.reset();  // a character begun and never ended: no character of the locale
        if (auto event = reader_.character(REPLACEMENT_CHARACTER)) return event;
    }
    return reader_.inPaste() ? reader_.silence() : reader_.pause();
}

// Curses decodes the keys it knows; the characters are decoded here, byte
// by byte, so that a byte that is no character of the locale is one
// refused key and takes nothing with it.
std::optional<TerminalEvent> KeySource::readAvailable(bool& more)
{
    for (int read = 0;; ++read) {
        if (read == READ_TURN) {
            more = true;
            return std::nullopt;
        }
        const auto before = std::chrono::steady_clock::now();
        const int code = wgetch(window_);
        const auto after = std::chrono::steady_clock::now();
        if (code == ERR) {
            heldSince_.reset();
            if (const auto event = reader_.idle()) return asTerminalEvent(*event);
            return std::nullopt;
        }
        emptyWakes_.byteRead();
        // Curses waits up to the escape delay inside wgetch for the rest of
        // a key it knows (after ESC, ESC [, ESC O): what it hands over after
        // such a wait came before the wait began, and the pause that ends
        // it has passed already.
        if (after - before >= pause_ && !heldSince_) heldSince_ = before;
        lastByte_ = heldSince_.value_or(after);
        std::optional<KeyEvent> event;
        if (code == KEY_RESIZE) return Resized{};
        if (code == KEY_MOUSE)
            reader_.mouseReportStarted();
        else if (code > UCHAR_MAX)
            event = reader_.decoded(cursesKey(code));
        else if (reader_.takesBytes())
            event = reader_.character(static_cast<char32_t>(code));
        else
            event = decodedCharacter(static_cast<unsigned char>(code));
        if (event) return asTerminalEvent(*event);
    }
}

std::optional<KeyEvent> KeySource::decodedCharacter(unsigned char byte)
{
    const bool begun = characters_.pending();
    char32_t c = 0;
    switch (characters_.take(byte, c)) {
    case CharacterDecoder::Result::Incomplete:
        return std::nullopt;
    case CharacterDecoder::Result::Invalid:
        if (begun) ungetch(byte);  // it may begin a character of its own
        return reader_.character(REPLACEMENT_CHARACTER);
    case CharacterDecoder::Result::Character:
        break;
    }
    return reader_.character(c);
}
