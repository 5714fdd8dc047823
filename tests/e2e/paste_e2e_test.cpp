// A paste is one unit: taken whole by an entry when it is a number the
// entry can take, refused whole with one beep otherwise; never Return or
// Space at the footer; never two numbers spliced into a third.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "interactive_shell.h"
#include "testing/pty_terminal.h"
#include "testing/run_command.h"
#include "testing/terminal_modes.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// What a terminal with bracketed paste sends for a paste of `text`.
std::string pasted(std::string_view text)
{
    return "\x1b[200~" + std::string(text) + "\x1b[201~";
}

TEST(Paste, AnEntryTakesItWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        const char* text;
        const char* row;  // row 10 afterwards
        int cursorColumn;
        int bells;
    };
    const Case cases[] = {
        {"a number", "33.3", " 33.3", 6, 0},
        {"a number and a line end ends the entry", "33.3\n", " 33.3", 15, 0},
        {"CR LF is one Return", "33.3\r\n", " 33.3", 15, 0},
        {"blanks around are dropped", "  33.3 \r\n", " 33.3", 15, 0},
        {"a document's minus sign", "\xe2\x88\x92" "5", " -5", 4, 0},
        {"a spreadsheet row", "10\t3.33", "", 2, 1},
        {"two rows of a sheet", "\t10\t3.33\t1\n100\t\t3\t2\n", "", 2, 1},
        {"a decimal comma", "1,5", "", 2, 1},
        {"a second line", "10\n3.33\n", "", 2, 1},
        {"a letter", "12a", "", 2, 1},
        {"longer than the room", "12345678901234", "", 2, 1},
        {"an Escape and a key sequence inside", "1\x1b[A2", "", 2, 1},
        {"an Escape cannot swallow the end marker", "a\x1b", "", 2, 1},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        options.environment = {{"LC_ALL", "C.UTF-8"}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        t.sendBytes(pasted(c.text));
        EXPECT_TRUE(t.waitForRow(10, fullRow(c.row), answers.next()) &&
                    t.waitForCursor(10, c.cursorColumn, answers.next()))
            << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.bells(), c.bells) << t.screen();
        // What is typed next is a key of its own.
        t.type("7");
        std::string typed = c.row;
        typed.append(static_cast<std::size_t>(c.cursorColumn - 1) - typed.size(), ' ');
        EXPECT_TRUE(t.waitForRow(10, fullRow(typed + "7"), answers.next())) << t.screen();
    }
}

// A paste goes only into an empty entry: after what was typed or pasted
// there, it would splice two numbers into a third.
TEST(Paste, NeverJoinsWhatIsInTheEntry)
{
    struct Case {
        const char* name;
        const char* first;  // sent as it is: typed, or a paste
    };
    const Case cases[] = {{"after a paste", "\x1b[200~10\x1b[201~"}, {"after typing", "10"}};
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.sendBytes(c.first);
        ASSERT_TRUE(t.waitForRow(10, fullRow(" 10"), answers.next())) << t.screen();
        t.sendBytes(pasted("3.33"));
        EXPECT_TRUE(t.waitForBells(1, answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.row(10), fullRow(" 10")) << t.screen();
    }
}

// The number a person pasted, where the old way put a wrong one in: the
// length pasted whole into its room of ten, never cut to ten digits.
TEST(Paste, ANumberLongerThanTheRoomIsNotCut)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r");
    ASSERT_TRUE(t.waitForCursor(10, 15)) << t.screen();
    t.sendBytes(pasted("12345678901"));
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForBells(1, answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.row(10), fullRow("")) << "nothing typed" << t.screen();
}

// Over a slow link a paste comes in parts far apart: only its end marker
// ends it. One whose end marker never comes is refused after a silence.
TEST(Paste, SplitAcrossReadsOrWithoutAnEnd)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.sendBytes("\x1b[200~3");
    ASSERT_TRUE(t.waitForIdle());
    t.sendBytes("3.");
    ASSERT_TRUE(t.waitForIdle());
    t.sendBytes("3\x1b[201~");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 33.3"), answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 0);

    t.type("\r");
    ASSERT_TRUE(t.waitForCursor(10, 15, answers.next())) << t.screen();
    t.sendBytes("\x1b[200~10");
    // The paste's silence is two seconds.
    EXPECT_TRUE(t.waitForBells(1, 5000ms)) << "refused once the silence has passed" << t.screen();
    EXPECT_EQ(t.row(10), fullRow(" 33.3")) << t.screen();
    t.type("10\r");
    EXPECT_TRUE(t.waitForCursor(10, 25, ANSWER)) << "keys are keys again" << t.screen();
}

// Reads what the program writes for `duration`: the time a slow link
// takes between two parts of a paste.
void readFor(PtyTerminal& t, std::chrono::milliseconds duration)
{
    t.waitUntil([] { return false; }, duration);
}

// The silence that cuts a paste off is far longer than a slow link's gap:
// parts half a second apart are one paste, taken whole.
TEST(Paste, PartsHalfASecondApartAreOnePaste)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.sendBytes("\x1b[200~33");
    readFor(t, 500ms);
    t.sendBytes(".3\x1b[201~");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 33.3"), answers.next()) && t.waitForCursor(10, 6, answers.next()))
        << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 0) << t.screen();
}

// An Escape that comes in the same read as a paste right after it is a
// key of its own, refused: the paste's start marker is not lost with it,
// and the paste is still one unit, taken or refused whole.
TEST(Paste, AnEscapeJustBeforeAPasteIsAKeyOfItsOwn)
{
    struct Case {
        const char* name;
        const char* text;
        const char* row;  // row 10 afterwards
        int bells;
    };
    const Case cases[] = {
        {"a spreadsheet row, refused whole", "10\t3.33", "", 2},
        {"a number, taken whole", "33.3", " 33.3", 1},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.sendBytes("\x1b" + pasted(c.text));
        EXPECT_TRUE(t.waitForBells(c.bells, answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.row(10), fullRow(c.row)) << t.screen();
        EXPECT_EQ(t.bells(), c.bells) << t.screen();
    }
}

// The terminal's own interrupt, quit and suspend characters inside a paste
// are characters like any other: the paste is refused whole, with one
// beep, and the program goes on: not ended, not stopped.
TEST(Paste, ASignalCharacterInsideIsACharacter)
{
    const struct {
        const char* name;
        const char* character;
    } cases[] = {{"Ctrl-C", "\x03"}, {"Ctrl-Z", "\x1a"}, {"Ctrl-\\", "\x1c"}};
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.type("4");
        t.sendBytes(pasted(std::string("1") + c.character + "2"));
        EXPECT_TRUE(t.waitForBells(1, answers.next())) << t.screen();
        t.type("5");
        EXPECT_TRUE(t.waitForRow(10, fullRow(" 45"), answers.next())) << t.screen();
        ASSERT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.bells(), 1);
        t.type("\x7f\x7f");
        t.sendBytes(pasted(std::string("1") + c.character + "2"));
        EXPECT_TRUE(t.waitForBells(2, answers.next())) << t.screen();
        t.type("7\r");
        EXPECT_TRUE(t.waitForCursor(10, 15, answers.next()))
            << "into an empty entry too, refused whole" << t.screen();
        EXPECT_EQ(t.row(10), fullRow(" 7"));
        EXPECT_FALSE(t.exited());
    }
}

TEST(Paste, TheFooterRefusesItWhole)
{
    TempDirectory emptySuite;
    PtyTerminal t(withSuiteOnPath(emptySuite.path()));
    ASSERT_TRUE(tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(footerReady(t));
    t.sendBytes(pasted("12 touch x\r"));
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForBells(1, answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 1) << "one beep for the whole paste";
    EXPECT_FALSE(t.exited()) << "neither Space nor Return" << t.screen();
    EXPECT_EQ(t.row(24), fullRow(FOOTER_RULE)) << t.screen();
    t.type("\r");
    EXPECT_TRUE(tableReady(t, answers.next())) << "Return typed still starts a new table";
}

// Bracketed paste is on while the program's screen is shown, with the
// terminal's own strings or xterm's for the families whose entries lack
// them; off once it is given back (every way out checks that).
TEST(Paste, BracketedPasteIsOnWhileTheScreenIsShown)
{
    struct Case {
        const char* term;
        bool on;
    };
    const Case cases[] = {{"xterm-256color", true},
                          {"tmux-256color", true},
                          {"screen", true},
                          {"screen-256color", true},
                          {"screen.xterm-256color", true},
                          {"rxvt-unicode", true},
                          {"rxvt-unicode-256color", true},
                          {"foot", true},  // says XT, has no BE
                          {"linux", false},
                          {"vt100", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        PtyTerminal::Options options;
        options.term = c.term;
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        ASSERT_TRUE(t.waitForIdle());
        EXPECT_EQ(modesAfter(t.output()).bracketedPaste, c.on);
        if (!c.on) {
            EXPECT_EQ(t.output().find("\x1b[?2004"), std::string::npos) << "nothing of it sent";
        }
    }
}

// Where the terminal database says only that the terminal is
// xterm-compatible (XT), a paste is one unit all the same: a pasted word is
// one refused key, a pasted number goes in whole.
TEST(Paste, AnXtermCompatibleTerminalPastesOneUnit)
{
    PtyTerminal::Options options;
    options.term = "foot";
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    t.sendBytes(pasted("ten"));
    ASSERT_TRUE(t.waitForBells(1)) << t.screen();
    ASSERT_TRUE(t.waitForIdle());
    EXPECT_EQ(t.bells(), 1);
    EXPECT_EQ(t.row(10), fullRow("")) << "nothing typed";
    t.sendBytes(pasted("12.5"));
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 12.5"))) << t.screen();
    EXPECT_EQ(t.bells(), 1);
}

// Bracketed paste is asked for again each time the program takes the
// terminal back and shows its screen again: after Ctrl-L, which gives the
// terminal back and takes it again, and after Ctrl-Z and fg in a shell.
TEST(Paste, BracketedPasteIsOnAgainOnceTheScreenIsShownAgain)
{
    using namespace interactive_shell;
    struct Case {
        const char* name;
        bool fromShell;  // started from an interactive bash, not on its own
        std::function<::testing::AssertionResult(PtyTerminal&)> showAgain;
    };
    const Case cases[] = {
        {"Ctrl-L", false,
         [](PtyTerminal& t) {
             t.sendBytes("\x0c");
             return ::testing::AssertionSuccess();
         }},
        {"Ctrl-Z and fg", true,
         [](PtyTerminal& t) {
             t.sendBytes("\x1a");
             if (auto prompt = prompted(t, 2); !prompt) return prompt;
             t.type("fg\r");
             return ::testing::AssertionSuccess();
         }},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t(c.fromShell ? bashOptions() : PtyTerminal::Options());
        if (c.fromShell) {
            ASSERT_TRUE(prompted(t, 1));
            t.type("\"$WEIRS\"\r");
        }
        ASSERT_TRUE(tableReady(t));
        const std::size_t from = t.output().size();
        ASSERT_TRUE(c.showAgain(t));
        ASSERT_TRUE(t.waitUntil([&] { return t.output().find("FLOWRATE", from) != std::string::npos; }) &&
                    tableReady(t))
            << "the screen is not shown again" << t.screen();
        EXPECT_TRUE(t.waitUntil([&] { return modesAfter(t.output()).bracketedPaste; }, answers.next()))
            << "bracketed paste left off";
    }
}

// Where the terminal type has no bracketed paste, the program asks for
// none, and what a terminal sends anyway is keys, as typed.
TEST(Paste, WithoutBracketedPasteTheMarkersAreKeys)
{
    PtyTerminal::Options options;
    options.term = "linux";
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    t.sendBytes(pasted("34"));
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 34"), answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForBells(2, answers.next()));
}

// A spreadsheet row pasted by tmux's own paste-buffer -p, which brackets
// it because the program asked for bracketed paste.
TEST(Paste, TmuxsOwnPasteOfASpreadsheetRowIsRefused)
{
    if (findOnPath("tmux").empty()) GTEST_SKIP() << "no tmux on this machine";
    TempDirectory dir;
    const std::string socket = dir.path() + "/tmux";
    const auto tmux = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-S", socket, "-f", "/dev/null"});
        return runCommand(arguments, {{"TERM", "xterm-256color"}});
    };
    ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "w", "env", "LC_ALL=C.UTF-8", WEIRS_PROGRAM})
                  .status,
              0);
    // The server, and the program in it, go with the test, however it ends.
    struct Server {
        std::function<void()> end;
        ~Server() { end(); }
    } server{[&] { tmux({"kill-server"}); }};
    const auto pane = [&] { return tmux({"capture-pane", "-p", "-t", "w"}).output; };
    const auto waitFor = [&](const std::function<bool(const std::string&)>& condition) {
        for (const auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
            if (condition(pane())) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    ASSERT_TRUE(waitFor([](const std::string& screen) { return screen.find(TABLE_RULE) != std::string::npos; }))
        << pane();
    ASSERT_EQ(tmux({"set-buffer", "-b", "row", "10\t3.33"}).status, 0);
    ASSERT_EQ(tmux({"paste-buffer", "-p", "-b", "row", "-t", "w"}).status, 0);
    tmux({"send-keys", "-t", "w", "5"});
    EXPECT_TRUE(waitFor([](const std::string& screen) { return screen.find("\n 5\n") != std::string::npos; }))
        << "the row's paste typed nothing, the 5 after it types" << pane();
}

}  // namespace
