#include "console/console_loop.h"

#include <curses.h>

#include "console/console_errors.h"
#include "console/terminal/job_control.h"
#include "console/input/key_source.h"
#include "console/screen/pad_screen.h"
#include "console/terminal/terminal_session.h"

ConsoleLoop::ConsoleLoop(TerminalSession& session, PadScreen& screen, JobControl& jobs, KeySource& keys)
    : session_(session), screen_(screen), jobs_(jobs), keys_(keys)
{
}

ConsoleLoop::Input ConsoleLoop::waitInput()
{
    screen_.show();
    for (;;) {
        Input input = nextInput();
        if (!screen_.tooSmall()) return input;
        ::beep();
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
        TerminalEvent event = keys_.next();
        if (const Key* key = std::get_if<Key>(&event)) return *key;
        if (Paste* paste = std::get_if<Paste>(&event)) return std::move(*paste);
        if (std::holds_alternative<Repaint>(event)) {
            session_.takeBack();
            screen_.repaint();
        } else if (std::holds_alternative<Resized>(event)) {
            screen_.showResized();
        } else if (std::holds_alternative<JobControlDue>(event)) {
            answerJobControl();
        } else if (const auto* signalled = std::get_if<Signalled>(&event)) {
            throw Interrupted{signalled->signal};
        } else {
            session_.lost();
        }
    }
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
        ::beep();
        return;
    case StopOutcome::NotStoppable:
        ::beep();
        return;
    case StopOutcome::TerminalGone:
        session_.lost();
    case StopOutcome::Ended:
        throw Interrupted{result.signal};
    }
}
