#include "console/console_loop.h"

#include <utility>

#include "console/console_errors.h"
#include "console/input/key_source.h"
#include "console/process/signal_policy.h"
#include "console/process/typed_signal.h"
#include "console/screen/text_screen.h"
#include "console/terminal/terminal_modes.h"
#include "console/terminal/terminal_session.h"
#include "console/terminal/terminal_state.h"

ConsoleLoop::ConsoleLoop(TerminalSession& session, SignalPolicy& signals, TextScreen& screen, KeySource& keys)
    : session_(session), signals_(signals), screen_(screen), keys_(keys)
{
    armCrashReset();
    signals_.takeOver();
}

ConsoleLoop::Input ConsoleLoop::waitInput()
{
    for (;;) {
        Input input = nextInput();
        if (!screen_.tooSmall()) return input;
        screen_.bell();
    }
}

Key ConsoleLoop::waitKey()
{
    const Input input = waitInput();
    if (const Key* key = std::get_if<Key>(&input)) return *key;
    return Key{Key::Kind::Other};
}

ConsoleLoop::Input ConsoleLoop::nextInput()
{
    for (;;) {
        // Before anything read is taken: continued, the screen may be
        // another program's, and in the background the terminal is the shell's.
        while (look_) look_ = answerWhatCame();
        auto event = keys_.next();
        if (!event) {
            // All that one read brought is answered: the screen once, then sleep.
            show();
            wait();
            continue;
        }
        if (const Key* key = std::get_if<Key>(&*event)) return *key;
        if (Paste* paste = std::get_if<Paste>(&*event)) return std::move(*paste);
        if (std::holds_alternative<Repaint>(*event)) {
            takeBack();
        } else {
            const auto& typed = std::get<TerminalSignal>(*event);
            if (typed.discardInput) keys_.discardParsed();
            answerTypedSignal(typed);
            look_ = true;
        }
    }
}

bool ConsoleLoop::answerWhatCame()
{
    signals_.takePending();
    if (const int signal = signals_.caught()) {
        show();  // what the keys before it did, and their bells
        throw Interrupted{signal};
    }
    if (jobs_.due(std::exchange(justRead_, false))) {
        if (!inBackground())
            show();  // what the keys before a stop did; the shell's terminal is not written on
        answerJobControl();
        return true;
    }
    if (signals_.takeResized()) {
        screen_.resize(session_.size());
        return true;
    }
    return false;
}

void ConsoleLoop::answerJobControl()
{
    const StopResult result = jobs_.answer();
    switch (result.outcome) {
    case StopOutcome::Resumed:
        return;
    case StopOutcome::NotStopped:
    case StopOutcome::NotStoppable:
        screen_.bell();
        return;
    case StopOutcome::TerminalGone:
        lost();
    case StopOutcome::Ended:
        throw Interrupted{result.signal};
    }
}

void ConsoleLoop::lend()
{
    session_.lend();
    armCrashReset();
}

void ConsoleLoop::takeBack()
{
    session_.takeBack();
    armCrashReset();
    keys_.setTerminalCharacters(session_.terminalCharacters());
    screen_.resize(session_.size());  // it may have changed while another program had it
    show();
}

bool ConsoleLoop::inBackground() const
{
    return ::inBackground();
}

void ConsoleLoop::armCrashReset()
{
    const TerminalSession::Undo undo = session_.undo();
    signals_.armCrashReset({undo.bytes, undo.userModes, undo.programModes, undo.descriptor,
                            undo.ownDescriptor, mergedUserModes});
}

void ConsoleLoop::show()
{
    TerminalOutput& output = session_.output();
    output.flush();
    if (output.waiting()) return;  // the screen as it is then, once the terminal takes output again
    shown_.clear();
    screen_.show(shown_);
    output.add(shown_);
    output.flush();
}

void ConsoleLoop::wait()
{
    const TerminalOutput& output = session_.output();
    switch (keys_.wait(&signals_.waitMask(), output.waiting() ? output.descriptor() : -1)) {
    case KeySource::Wake::Read:
        justRead_ = true;
        break;
    case KeySource::Wake::Expired:
    case KeySource::Wake::Signalled:
    case KeySource::Wake::Writable:
        break;
    case KeySource::Wake::NothingRead:
        if (!terminalThere()) lost();
        break;
    case KeySource::Wake::StoppedAnswering:
        lost();
    }
    look_ = true;
}

void ConsoleLoop::lost()
{
    session_.terminalLost();
    throw TerminalGone();
}
