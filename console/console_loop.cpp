#include "console/console_loop.h"

#include <utility>

#include "console/console_errors.h"
#include "console/input/key_source.h"
#include "console/screen/text_screen.h"
#include "console/terminal/job_control.h"
#include "console/terminal/terminal_session.h"
#include "console/terminal/terminal_state.h"
#include "console/terminal/typed_signal.h"

ConsoleLoop::ConsoleLoop(TerminalSession& session, TextScreen& screen, JobControl& jobs, KeySource& keys)
    : session_(session), screen_(screen), jobs_(jobs), keys_(keys)
{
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
            screen_.show();
            wait();
            continue;
        }
        if (const Key* key = std::get_if<Key>(&*event)) return *key;
        if (Paste* paste = std::get_if<Paste>(&*event)) return std::move(*paste);
        if (std::holds_alternative<Repaint>(*event)) {
            session_.takeBack();
            keys_.setTerminalCharacters(session_.terminalCharacters());
            screen_.repaint();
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
    SignalPolicy& signals = session_.signals();
    signals.takePending();
    if (const int signal = signals.caught()) {
        screen_.show();  // what the keys before it did, and their bells
        throw Interrupted{signal};
    }
    if (jobs_.due(std::exchange(justRead_, false))) {
        screen_.show();
        answerJobControl();
        keys_.setTerminalCharacters(
            session_.terminalCharacters());  // as the user may have set them meanwhile
        return true;
    }
    if (signals.takeResized()) {
        screen_.showResized();
        return true;
    }
    return false;
}

void ConsoleLoop::answerJobControl()
{
    const StopResult result = jobs_.answer();
    switch (result.outcome) {
    case StopOutcome::Resumed:
        screen_.repaint();
        return;
    case StopOutcome::NotStopped:
        screen_.repaint();
        screen_.bell();
        return;
    case StopOutcome::NotStoppable:
        screen_.bell();
        return;
    case StopOutcome::TerminalGone:
        lost();
    case StopOutcome::Ended:
        throw Interrupted{result.signal};
    }
}

void ConsoleLoop::wait()
{
    switch (keys_.wait(&session_.signals().waitMask())) {
    case KeySource::Wake::Read:
        justRead_ = true;
        break;
    case KeySource::Wake::Expired:
    case KeySource::Wake::Signalled:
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
