// Keys as real terminals and keypads send them: no byte of a sequence ever
// reaches an entry, the numeric keypad types, Ctrl-L repaints, and a
// character is one key whatever its length.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <thread>

#include "testing/process_table.h"
#include "testing/pty_terminal.h"
#include "testing/run_command.h"
#include "testing/terminal_modes.h"
#include "testing/termios_difference.h"
#include "testing/wait_budget.h"
#include "weirs_screen.h"

namespace {

using namespace std::chrono_literals;
using namespace weirs_screen;

// A sequence as a failure message can show it.
std::string printableForTrace(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) out += c == '\x1b' ? std::string("ESC ") : std::string(1, c);
    return out;
}

// What terminals send, by the key: tmux, GNU screen, xterm, the Linux console.
struct Sequence {
    const char* name;
    const char* bytes;
    const char* entry;  // what the entry then reads, typed between 1 and 2
    int bells;
};
const Sequence SEQUENCES[] = {
    {"End, tmux", "\x1b[4~", "12", 1},
    {"Home, tmux", "\x1b[1~", "12", 1},
    {"End, xterm", "\x1bOF", "12", 1},
    {"Ctrl-Right", "\x1b[1;5C", "12", 1},
    {"Shift-Up", "\x1b[1;2A", "12", 1},
    {"Alt-Left", "\x1b[1;3D", "12", 1},
    {"Ctrl-F5", "\x1b[15;5~", "12", 1},
    {"Ctrl-Right, rxvt", "\x1bOc", "12", 1},
    {"Menu key", "\x1b[29~", "12", 1},
    {"F13 as Shift-F1", "\x1b[1;2P", "12", 1},
    {"F13", "\x1b[25~", "12", 1},
    {"F20", "\x1b[34~", "12", 1},
    {"SGR mouse press and release", "\x1b[<0;12;5M\x1b[<0;12;5m", "12", 2},
    {"old mouse report", "\x1b[M 15", "12", 1},
    {"old mouse report beyond column 95", "\x1b[M \xe0!", "12", 1},
    {"old mouse report whose coordinates read as UTF-8", "\x1b[M \xc3\xa9", "12", 1},
    {"window title reply", "\x1b]0;title 42\x07", "12", 1},
    {"8-bit CSI",
     "\xc2\x9b"
     "1~",
     "12", 1},
    {"focus in and out", "\x1b[I\x1b[O", "12", 2},
    {"Alt-5",
     "\x1b"
     "5",
     "12", 1},
    {"Linux console F1", "\x1b[[A", "12", 1},
};

// Types each sequence between 1 and 2 into the flowrate entry, then clears
// the entry for the next one.
void typeEverySequence(const char* term)
{
    PtyTerminal::Options options;
    options.term = term;
    options.environment = {{"LC_ALL", "C.UTF-8"}};
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    int bells = 0;
    for (const auto& s : SEQUENCES) {
        SCOPED_TRACE(s.name);
        t.type("1");
        t.sendBytes(s.bytes);
        t.type("2");
        bells += s.bells;
        const std::string entry = std::string(" ") + s.entry;
        // Each sequence is answered before the next is sent: one that is not
        // leaves the next nothing to show.
        ASSERT_TRUE(t.waitUntil([&] { return t.row(10) == fullRow(entry) && t.bells() >= bells; }, ANSWER))
            << t.screen();
        ASSERT_TRUE(t.waitForIdle(ANSWER));
        EXPECT_EQ(t.bells(), bells) << "one refused key a sequence";
        bells = t.bells();
        t.type(std::string(std::string_view(s.entry).size(), '\x7f'));
        ASSERT_TRUE(t.waitForRow(10, fullRow(""), ANSWER) && t.waitForCursor(10, 2, ANSWER)) << t.screen();
    }
}

TEST(Keys, NoByteOfASequenceReachesAnEntry)
{
    for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux"}) {
        SCOPED_TRACE(term);
        ASSERT_NO_FATAL_FAILURE(typeEverySequence(term));
    }
}

// Typed at a person's pace, each key waking the program on its own: a long
// entry session never looks like a terminal that has stopped answering.
TEST(Keys, ManyKeysTypedOneAtATime)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        const bool typeDigit = i % 2 == 0;
        t.type(typeDigit ? "7" : "\x7f");
        ASSERT_TRUE(t.waitForRow(10, fullRow(typeDigit ? " 7" : ""))) << t.screen();
        ASSERT_TRUE(t.waitForCursor(10, typeDigit ? 3 : 2)) << t.screen();
    }
    EXPECT_FALSE(t.exited()) << t.screen();
    EXPECT_EQ(t.bells(), 0);
}

// Bytes that are no character of the locale are refused keys too, however
// many come: never mistaken for a terminal that stopped answering.
TEST(Keys, BytesThatAreNoCharacterAreRefused)
{
    struct Case {
        const char* locale;
        const char* bytes;
        int beeps;  // for each
    };
    const Case cases[] = {
        {"C.UTF-8", "\x80", 1},                            // a continuation byte with nothing before it
        {"C.UTF-8", "\xff", 1},   {"C.UTF-8", "\xe9", 1},  // Latin-1's é: begins a character that never ends
        {"C", "\xff", 1},                                 // no UTF-8 either: the C locale reads UTF-8
        {"C", "\xc3\xa9", 1},                              // é: one character, though the C locale names none
        {"POSIX", "\xe2\x82\xac", 1},                      // €: likewise
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(std::string_view(c.bytes).size()) +
                     " bytes");
        PtyTerminal::Options options;
        options.environment = {{"LC_ALL", c.locale}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        for (int i = 1; i <= 60; ++i) {
            t.sendBytes(c.bytes);
            ASSERT_TRUE(t.waitForBells(i * c.beeps, ANSWER)) << i << t.screen();
        }
        // Sent with what follows, they take none of it with them.
        t.sendBytes(std::string(c.bytes) + "5" + c.bytes + "6");
        EXPECT_TRUE(t.waitForRow(10, fullRow(" 56"), answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_FALSE(t.exited());
        EXPECT_EQ(t.bells(), 62 * c.beeps);
    }
}

// The parts of one key that come within the pause of each other are one
// key, however the link splits them; the pause is the user's ESCDELAY.
TEST(Keys, PartsOfAKeyWithinThePauseAreOneKey)
{
    struct Case {
        const char* name;
        const char* first;   // sent, then read by the program before...
        const char* second;  // ...the rest comes, then a 2
        const char* entry;
        int bells;
    };
    const Case cases[] = {
        {"a keypad digit split after its Escape", "\x1b", "Op", " 02", 0},
        {"a Delete split after its Escape", "\x1b", "[3~", " 2", 1},
        {"a minus sign split after its first byte", "\xe2", "\x88\x92", " -2", 0},
    };
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal::Options options;
        options.environment = {{"LC_ALL", "C.UTF-8"}, {"ESCDELAY", "3000"}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        t.sendBytes(c.first);
        // Well within the pause, or the rest would come after it.
        ASSERT_TRUE(t.waitForIdle(ANSWER));
        EXPECT_EQ(t.bells(), 0) << "ended before the user's pause";
        t.sendBytes(c.second);
        t.type("2");
        EXPECT_TRUE(t.waitForRow(10, fullRow(c.entry), answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.bells(), c.bells);
    }
}

// Reads what the program writes until `when`: the time a person takes
// before the next key.
void readUntil(PtyTerminal& t, std::chrono::steady_clock::time_point when)
{
    t.waitUntil([] { return false; },
                std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()));
}

// Each key's pause runs from its own bytes: a lone Escape earlier, ended
// by its pause, does not shorten the pause of a later key. A sequence no
// terminal database knows, split well within the pause, is one key.
TEST(Keys, AnEarlierEscapeDoesNotShortenThePauseOfALaterKey)
{
    PtyTerminal::Options options;
    options.environment = {{"ESCDELAY", "1000"}};
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    t.sendBytes("\x1b");
    ASSERT_TRUE(t.waitForBells(1)) << "the Escape alone, after its pause" << t.screen();
    const auto sent = std::chrono::steady_clock::now();
    t.sendBytes("\x1b[9");
    readUntil(t, sent + 200ms);
    t.sendBytes("9~");
    t.type("5");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 5"), answers.next()))
        << "no byte of the sequence typed" << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 2) << "the sequence one refused key";
}

// The pause runs from the last byte, though curses itself waits the escape
// delay for the rest of ESC [ before handing it over: a key typed after
// the pause, but within twice it, is typed.
TEST(Keys, ThePauseRunsFromTheLastByte)
{
    PtyTerminal::Options options;
    options.environment = {{"ESCDELAY", "400"}};
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    const auto sent = std::chrono::steady_clock::now();
    t.sendBytes("\x1b[");
    readUntil(t, sent + 600ms);
    t.sendBytes("5");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 5"), answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 1);
}

// ESCDELAY is read once, as a whole number in C's notation ("+400" and
// "0x190" are 400 ms): a key that comes 150 ms after ESC [ is then still
// part of that one sequence, refused with it. A value that is no number of
// milliseconds is the program's own 25, not curses' whole second, which
// would eat the key after an Alt chord: the key is typed.
TEST(Keys, TheEscapeDelayIsReadAsCWritesANumber)
{
    const struct {
        const char* value;
        bool joined;  // the key after the pause is taken into the sequence
    } cases[] = {{"400", true}, {"+400", true}, {"0x190", true}, {"garbage", false}, {"-5", false}, {" ", false}};
    WaitBudget answers(5s, ANSWER);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        PtyTerminal::Options options;
        options.environment = {{"ESCDELAY", c.value}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        const auto sent = std::chrono::steady_clock::now();
        t.sendBytes("\x1b[");
        readUntil(t, sent + 150ms);
        t.sendBytes("5");
        if (c.joined) {
            EXPECT_TRUE(t.waitForBells(1, answers.next())) << t.screen();
            t.type("6");
            EXPECT_TRUE(t.waitForRow(10, fullRow(" 6"), answers.next())) << "the 5 was typed" << t.screen();
        } else {
            EXPECT_TRUE(t.waitForRow(10, fullRow(" 5"), answers.next())) << t.screen();
        }
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.bells(), 1);
    }
}

// ESCDELAY=0 is a pause of none: an Escape is a key of its own at once,
// and a digit typed right after it is typed, not taken for Alt and the
// digit.
TEST(Keys, AnEscapeDelayOfZeroEndsAnEscapeAtOnce)
{
    PtyTerminal::Options options;
    options.environment = {{"ESCDELAY", "0"}};
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    const auto sent = std::chrono::steady_clock::now();
    t.sendBytes("\x1b");
    // The digit follows 10 ms later, or as soon as the Escape is refused.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(sent + 10ms - std::chrono::steady_clock::now());
    t.waitUntil([&] { return t.bells() >= 1; }, left);
    t.sendBytes("5");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 5"), answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 1) << "the Escape alone refused";
}

// Waits, without sleeping, until `process` has read `total` bytes in all:
// the moment it has them, well before it is seen asleep again.
bool waitForBytesRead(pid_t process, long long total, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        const auto io = processIo(process);
        if (!io) return false;
        if (io->bytesRead >= total) return true;
        std::this_thread::yield();
    }
    return false;
}

// A stop between the bytes of one key does not split it: the pause is the
// terminal's silence, and the time the program spends stopped is none of
// it. The first bytes of Delete read, the program is stopped (SIGSTOP,
// which it cannot see coming), the rest arrives, more than the escape
// delay passes, and it is continued: the whole is one key, refused with
// one beep, no byte of it typed.
TEST(Keys, AStopBetweenTheBytesOfAKeyDoesNotSplitIt)
{
    struct Case {
        const char* name;
        std::string_view beforeTheStop;
        std::string_view afterIt;
    };
    const Case cases[] = {
        {"stopped after ESC [", "\x1b[", "3~"},
        {"stopped after ESC", "\x1b", "[3~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pause wide enough that the stop surely lands within it.
        PtyTerminal::Options options;
        options.environment = {{"ESCDELAY", "100"}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        ASSERT_TRUE(t.waitForIdle());
        const auto io = processIo(t.pid());
        ASSERT_TRUE(io);
        t.sendBytes(c.beforeTheStop);
        const long long total = io->bytesRead + static_cast<long long>(c.beforeTheStop.size());
        ASSERT_TRUE(waitForBytesRead(t.pid(), total, 5000ms)) << "never read";
        t.signal(SIGSTOP);
        ASSERT_TRUE(t.waitUntil([&] {
            const auto info = processInfo(t.pid());
            return info && info->state == 'T';
        })) << "never stopped";
        const auto stoppedIo = processIo(t.pid());
        ASSERT_TRUE(stoppedIo);
        ASSERT_EQ(stoppedIo->bytesWritten, io->bytesWritten)
            << "answered before the stop: the pause had passed, the machine too slow for this test";
        t.sendBytes(c.afterIt);
        readUntil(t, std::chrono::steady_clock::now() + 300ms);  // stopped for three pauses
        t.signal(SIGCONT);
        EXPECT_TRUE(t.waitForBells(1)) << t.screen();
        ASSERT_TRUE(t.waitForIdle());
        EXPECT_EQ(t.row(10), fullRow("")) << "a byte of the key was typed" << t.screen();
        t.type("7");
        EXPECT_TRUE(t.waitForRow(10, fullRow(" 7"))) << t.screen();
        EXPECT_TRUE(t.waitForIdle());
        EXPECT_EQ(t.bells(), 1) << "one refused key";
    }
}

// Alt with Return, line feed or Backspace is an Alt chord like any other:
// one refused key, which neither ends the entry nor takes a character
// back, nor, at the footer, starts a new table.
TEST(Keys, AltWithReturnOrBackspaceIsARefusedKey)
{
    const struct {
        const char* name;
        const char* bytes;
    } chords[] = {{"Alt+Return", "\x1b\r"}, {"Alt+Ctrl-J", "\x1b\n"}, {"Alt+Ctrl-H", "\x1b\x08"},
                  {"Alt+Backspace", "\x1b\x7f"}};
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("12");
    int bells = 0;
    WaitBudget answers(5s, ANSWER);
    for (const auto& chord : chords) {
        SCOPED_TRACE(chord.name);
        t.sendBytes(chord.bytes);
        EXPECT_TRUE(t.waitForBells(++bells, answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.row(10), fullRow(" 12"));
        EXPECT_EQ(t.cursorColumn(), 4) << "the entry ended";
    }
    t.type("\x7f\x7f\r\r");
    ASSERT_TRUE(footerReady(t, true, answers.next()));
    t.sendBytes("\x1b\r");
    EXPECT_TRUE(t.waitForBells(++bells, answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.row(23), fullRow(FOOTER)) << "a new table was started";
}

// Sends each part at a person's pace: the next one 150 ms after the last,
// and never before the program has answered the last with its beeps.
void typeAtAPersonsPace(PtyTerminal& t, std::initializer_list<std::pair<const char*, int>> partsAndBeeps)
{
    int bells = t.bells();
    for (const auto& [part, beeps] : partsAndBeeps) {
        const auto sent = std::chrono::steady_clock::now();
        t.sendBytes(part);
        bells += beeps;
        ASSERT_TRUE(t.waitForBells(bells, ANSWER)) << t.screen();
        std::this_thread::sleep_until(sent + 150ms);
    }
}

// What is unfinished ends after the escape delay, not half a second: a key
// typed 150 ms after an Alt chord is typed as itself, never eaten, never
// joined to a number. Alt as an Escape prefix, as most emulators send it.
TEST(Keys, AKeyTypedAfterAnAltChordIsItself)
{
    const char* chords[] = {"\x1b]", "\x1b[", "\x1bO", "\x1bP", "\x1bX", "\x1b^", "\x1b_"};
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    for (const char* chord : chords) {
        SCOPED_TRACE(printableForTrace(chord));
        const int before = t.bells();
        ASSERT_NO_FATAL_FAILURE(typeAtAPersonsPace(t, {{chord, 1}, {".", 0}, {"5", 0}}));
        // A chord that eats the key after it leaves the next chord nothing to show.
        ASSERT_TRUE(t.waitForRow(10, fullRow(" .5"), ANSWER)) << t.screen();
        ASSERT_TRUE(t.waitForIdle(ANSWER));
        EXPECT_EQ(t.bells(), before + 1) << "one refused key for the chord";
        t.type("\x7f\x7f");
        ASSERT_TRUE(t.waitForRow(10, fullRow(""), ANSWER) && t.waitForCursor(10, 2, ANSWER)) << t.screen();
    }
    // The row a person meant: coeff 3.33, not 333.
    ASSERT_NO_FATAL_FAILURE(typeAtAPersonsPace(t, {{"\r10\r3", 0}, {"\x1b[", 1}, {".33\r1\r", 0}}));
    EXPECT_TRUE(t.waitForRow(10, fullRow(FIRST_RESULT), ANSWER)) << t.screen();
    // Escape, [ and 0 typed apart: each a key of its own.
    ASSERT_NO_FATAL_FAILURE(typeAtAPersonsPace(t, {{"\x1b", 1}, {"[", 1}, {"0", 0}}));
    EXPECT_TRUE(t.waitForRow(11, fullRow(" 0"), ANSWER)) << t.screen();
}

TEST(Keys, TheNumericKeypadTypesARowInApplicationMode)
{
    WaitBudget answers(5s, ANSWER);
    for (const char* term :
         {"xterm", "xterm-256color", "vt100", "screen", "tmux-256color", "linux", "rxvt-unicode-256color"}) {
        SCOPED_TRACE(term);
        PtyTerminal::Options options;
        options.term = term;
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        const auto keypad = [&](std::string_view keys) {
            for (const char c : keys) {
                switch (c) {
                case '.':
                    t.key(VTERM_KEY_KP_PERIOD);
                    break;
                case '+':
                    t.key(VTERM_KEY_KP_PLUS);
                    break;
                case '-':
                    t.key(VTERM_KEY_KP_MINUS);
                    break;
                case '\r':
                    t.key(VTERM_KEY_KP_ENTER);
                    break;
                default:
                    t.key(VTERM_KEY_KP_0 + (c - '0'));
                }
            }
        };
        // Flowrate left empty, length 10, coeff 3.33, head 1.
        keypad("\r10\r3.33\r1\r");
        EXPECT_TRUE(t.waitForRow(10, fullRow(FIRST_RESULT), answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForCursor(11, 2, answers.next())) << t.screen();
        keypad("+1-");
        EXPECT_TRUE(t.waitForRow(11, fullRow(" +1"), answers.next())) << t.screen();
        EXPECT_TRUE(t.waitForIdle(answers.next()));
        EXPECT_EQ(t.bells(), 1) << "only the minus after a digit is refused" << t.screen();
        t.type("\x7f\x7f");
        keypad("9876543210");
        EXPECT_TRUE(t.waitForRow(11, fullRow(" 9876543210"), answers.next())) << "every digit" << t.screen();
        t.type(std::string(10, '\x7f'));
        // The codes themselves, whatever mode the emulator is in.
        t.type("\x7f\x7f");
        t.sendBytes("\x1bOq\x1bOp");
        EXPECT_TRUE(t.waitForRow(11, fullRow(" 10"), answers.next())) << t.screen();
        // Keypad Enter ends the table and, at the footer, starts a new one.
        t.type("\x7f\x7f");
        keypad("\r\r");
        ASSERT_TRUE(t.waitForRow(24, FOOTER_RULE, answers.next()) && t.waitForIdle(answers.next()))
            << t.screen();  // vt100 shows its cursor
        keypad("\r");
        EXPECT_TRUE(t.waitForRow(10, fullRow(""), answers.next()) && tableReady(t, answers.next()));
    }
}

TEST(Keys, KeypadOperatorsAreRefusedOneKeyEach)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("1");
    for (const int key : {VTERM_KEY_KP_MULT, VTERM_KEY_KP_DIVIDE, VTERM_KEY_KP_COMMA, VTERM_KEY_KP_EQUAL})
        t.key(key);
    t.type("2");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 12"), answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForBells(4, answers.next()));
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 4);
}

TEST(Keys, CtrlLRepaintsWhatOthersWroteOverTheScreen)
{
    struct Case {
        const char* name;
        const char* foreign;  // what another program writes to the terminal
    };
    const Case writes[] = {
        {"text over the table", "\x1b[10;1Hbackup finished\x1b[2;5Hwall: going down"},
        {"reverse video and the cursor hidden", "\x1b[7m\x1b[10;1Hbackup finished\x1b[?25l"},
        {"the program's screen left", "\x1b[?1049l\r\nbackup finished"},
        {"a scrolling region and insert mode", "\x1b[1;10r\x1b[4h\x1b[10;1Hbackup finished"},
    };
    WaitBudget answers(5s, ANSWER);
    for (const bool atFooter : {false, true}) {
        for (const auto& c : writes) {
            SCOPED_TRACE(std::string(c.name) + (atFooter ? ", at the footer" : ", in an entry"));
            PtyTerminal t;
            ASSERT_TRUE(tableReady(t));
            t.type("\r10\r3.33\r1\r");
            t.type(atFooter ? "\r\r" : "12");
            ASSERT_TRUE(atFooter ? footerReady(t, true, answers.next())
                                 : t.waitForCursor(11, 4, answers.next()))
                << t.screen();
            const std::string before = t.screen();

            t.writeFromOutside(c.foreign);
            ASSERT_TRUE(t.waitForText("backup finished", answers.next())) << t.screen();
            t.sendBytes("\x0c");
            EXPECT_TRUE(t.waitUntil([&] { return t.screen() == before; }, answers.next()))
                << t.screen() << "\nwanted" << before;
            EXPECT_TRUE(t.altScreen());
            for (int row = 1; row <= 24; ++row)
                EXPECT_TRUE(t.plainRow(row)) << "attributes left on row " << row;
            EXPECT_TRUE(t.waitForIdle(answers.next()));
            EXPECT_EQ(t.bells(), 0);
            if (!atFooter) {
                t.type("3\r");
                EXPECT_TRUE(t.waitForRow(11, fullRow(" 123"), answers.next()))
                    << "the entry goes on" << t.screen();
            }
        }
    }
}

// Ctrl-L takes the terminal back: the user's modes are read again only
// where someone else changed them. Two Ctrl-L that one read brings, the
// second before the screen has gone out, must not take the program's own
// modes for the user's: Ctrl-C still ends it, and the terminal is given
// back as it was found.
TEST(Keys, CtrlLTwiceInOneReadKeepsTheUsersModes)
{
    struct Case {
        const char* name;
        const char* keys;  // sent in one write
    };
    const Case cases[] = {
        {"Ctrl-L once", "\x0c"},
        {"Ctrl-L twice", "\x0c\x0c"},
        {"Ctrl-L, a digit, Ctrl-L", "\f5\f"},
    };
    for (const auto& c : cases) {
        for (const bool byCtrlC : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (byCtrlC ? ", then Ctrl-C" : ", then SIGTERM"));
            PtyTerminal t;
            ASSERT_TRUE(tableReady(t));
            t.sendBytes(c.keys);
            ASSERT_TRUE(t.waitForIdle());
            const int bellsBefore = t.bells();
            if (byCtrlC)
                t.sendBytes("\x03");
            else
                t.signal(SIGTERM);
            const auto status = t.waitForExit(2000ms);
            if (!status) {
                ADD_FAILURE() << "it did not end (bells since: " << t.bells() - bellsBefore << ")"
                              << t.screen();
                continue;
            }
            const int signal = byCtrlC ? SIGINT : SIGTERM;
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << "wait status " << *status;
            EXPECT_EQ(termiosDifference(t.initialModes(), t.modes()), "");
        }
    }
}

// Space at the footer hands the terminal over as it was found, even where
// a Ctrl-L came in the same read and the screen has not gone out since.
// (No menu program is there: it ends with 127 after giving the terminal back.)
TEST(Keys, CtrlLBeforeSpaceInOneReadStillGivesTheTerminalBack)
{
    struct Case {
        const char* name;
        const char* keys;  // sent in one write
    };
    const Case cases[] = {
        {"the table ended, then Space", "\r\r "},
        {"the table ended, Ctrl-L, Space", "\r\r\x0c "},
        {"Ctrl-L, the table ended, Space", "\x0c\r\r "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t;
        ASSERT_TRUE(tableReady(t));
        t.sendBytes(c.keys);
        const auto status = t.waitForExit(2000ms);
        ASSERT_TRUE(status) << t.screen();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 127) << "wait status " << *status;
        EXPECT_EQ(termiosDifference(t.initialModes(), t.modes()), "");
        EXPECT_EQ(modeLeftOn(modesAfter(t.output()), t.rows()), "");
        EXPECT_TRUE(t.waitForText("<Space Bar> back to menu"))
            << "the table is left on the terminal" << t.screen();
    }
}

// Flow control is off: Ctrl-S and Ctrl-Q are keys, refused like others,
// and never freeze the screen.
// The bells of one read go out after the screen's change, as the keys were
// typed: a digit and a letter in one write show the digit, then beep.
TEST(Keys, ARefusedKeysBellFollowsTheEchoBeforeIt)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    ASSERT_TRUE(t.waitForIdle());
    const std::size_t from = t.output().size();
    t.sendBytes("1x");
    ASSERT_TRUE(t.waitForBells(1, ANSWER) && t.waitForRow(10, fullRow(" 1"))) << t.screen();
    const std::string_view written = std::string_view(t.output()).substr(from);
    EXPECT_LT(written.find('1'), written.find('\a')) << printableBytes(std::string(written));
}

// Keys and Ctrl-C in one write, on a terminal whose screen stays when the
// program leaves (no alternate screen): the echo and the bell of the keys
// before the interrupt still go out, and the row left behind shows them.
TEST(Keys, WhatTheKeysBeforeCtrlCDidIsShownBeforeTheProgramEnds)
{
    PtyTerminal::Options options;
    options.term = "vt100";
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    ASSERT_TRUE(t.waitForIdle());
    t.sendBytes("1x2\x03");
    EXPECT_TRUE(diedBy(t.waitForExit(ANSWER), SIGINT));
    EXPECT_EQ(t.row(10), fullRow(" 12")) << t.screen();
    EXPECT_EQ(t.bells(), 1) << "the refused key's bell";
}

TEST(Keys, CtrlSAndCtrlQAreRefusedKeys)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("1");
    t.sendBytes("\x13");
    t.type("2");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 12"), answers.next())) << "the screen froze" << t.screen();
    t.sendBytes("\x11");
    EXPECT_TRUE(t.waitForBells(2, answers.next()));
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 2);
}

// Under a Latin-1 locale é is one byte, and one key: it takes nothing that
// follows with it.
TEST(Keys, ALatin1CharacterIsOneKey)
{
    if (findOnPath("localedef").empty()) GTEST_SKIP() << "no localedef on this machine";
    TempDirectory locales;
    const std::string name = "en_US.ISO-8859-1";
    const CommandResult made =
        runCommand({"localedef", "-i", "en_US", "-f", "ISO-8859-1", locales.path() + "/" + name});
    ASSERT_EQ(made.status, 0) << made.errors;
    PtyTerminal::Options options;
    options.environment = {{"LOCPATH", locales.path()}, {"LC_ALL", name}};
    PtyTerminal t(options);
    ASSERT_TRUE(tableReady(t));
    t.sendBytes(
        "1\xe9"
        "2\xe9\xe9"
        "3");
    WaitBudget answers(5s, ANSWER);
    EXPECT_TRUE(t.waitForRow(10, fullRow(" 123"), answers.next())) << t.screen();
    EXPECT_TRUE(t.waitForIdle(answers.next()));
    EXPECT_EQ(t.bells(), 3);
}

// In a UTF-8 locale, and in the C and POSIX locales too (no locale set, as
// over many remote logins), which name no character above 127 while the
// terminal sends UTF-8.
TEST(Keys, ACharacterIsOneKeyWhateverItsLength)
{
    WaitBudget answers(5s, ANSWER);
    for (const char* locale : {"C.UTF-8", "C", "POSIX"}) {
        SCOPED_TRACE(locale);
        PtyTerminal::Options options;
        options.environment = {{"LC_ALL", locale}};
        PtyTerminal t(options);
        ASSERT_TRUE(tableReady(t));
        t.type("1");
        t.sendBytes("\xc3\xa9");          // é
        t.sendBytes("\xe2\x82\xac");      // €
        t.sendBytes("\xf0\x9f\x98\x80");  // an emoji
        t.type("2\r");
        ASSERT_TRUE(t.waitForCursor(10, 15, answers.next())) << t.screen();
        ASSERT_TRUE(t.waitForIdle(answers.next()));  // the bells follow the screen's update
        EXPECT_EQ(t.bells(), 3);
        EXPECT_EQ(t.row(10), fullRow(" 12"));
        // A minus sign pasted from a document is a minus.
        t.sendBytes(
            "\xe2\x88\x92"
            "5");
        EXPECT_TRUE(t.waitForRow(10, fullRow(" 12" + std::string(11, ' ') + "-5"), answers.next()))
            << t.screen();
        EXPECT_EQ(t.bells(), 3);
    }
}

TEST(Escape, IsAnsweredAtOnce)
{
    PtyTerminal t;
    ASSERT_TRUE(tableReady(t));
    t.type("\r\r");
    ASSERT_TRUE(footerReady(t));
    const auto start = std::chrono::steady_clock::now();
    t.type("\x1b");
    ASSERT_TRUE(t.waitForBells(1, 2000ms));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "Escape answered in " << took.count() << " ms\n";
    // The curses default would hold Escape back a whole second.
    EXPECT_LT(took.count(), 500);
}

}  // namespace
