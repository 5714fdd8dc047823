#include "app/closing_keys.h"

#include <string>

namespace {

constexpr std::string_view FOOTER =
    "<Shift> <Prt Sc> print         <Return> repeat         <Space Bar> back to menu";
constexpr int FOOTER_ROW = 23;
constexpr std::size_t FOOTER_RULE_LENGTH = 79;

}  // namespace

ClosingChoice awaitClosingKey(Console& console)
{
    console.locate(FOOTER_ROW, 1, false);
    console.printText(FOOTER, true);
    console.printText(std::string(FOOTER_RULE_LENGTH, '-'), false);
    // The wait sleeps until a key comes: the print-screen key of the
    // terminal works meanwhile without the program taking part.
    for (;;) {
        const Key key = console.waitKey();
        if (key.kind == Key::Kind::Return) return ClosingChoice::Repeat;
        if (key.kind == Key::Kind::Space) console.startProgram(MENU_PROGRAM);
        console.beep();
    }
}
