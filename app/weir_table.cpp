#include "app/weir_table.h"

#include <string>

#include "app/closing_keys.h"
#include "weir/result_row.h"
#include "weir/weir_equation.h"

namespace {

constexpr int TITLE_COLUMN = 38;
constexpr int FLOWRATE_COLUMN = 2;
constexpr int LENGTH_COLUMN = 15;
constexpr int COEFF_COLUMN = 25;
constexpr int HEAD_COLUMN = 36;
// The blanking text covers columns 1 to 77, and so must every entry.
constexpr std::size_t BLANKING_LENGTH = 77;
constexpr std::size_t RULE_LENGTH = 41;
// Each entry has the room up to the next entry's column; the head up to the
// last column the blanking text wipes, so that no typed digit survives next
// to a result line.
constexpr int FLOWRATE_ROOM = LENGTH_COLUMN - FLOWRATE_COLUMN;
constexpr int LENGTH_ROOM = COEFF_COLUMN - LENGTH_COLUMN;
constexpr int COEFF_ROOM = HEAD_COLUMN - COEFF_COLUMN;
constexpr int HEAD_ROOM = static_cast<int>(BLANKING_LENGTH) + 1 - HEAD_COLUMN;

void drawTableScreen(Console& console)
{
    console.clearScreen();
    console.locate({}, {}, true);
    console.tabTo(TITLE_COLUMN);
    console.printText("WEIRS", true);
    console.locate(3, 1);
    console.printText("Enter up to 10 weirs.", true);
    console.printText("Enter <Return> only for flowrate and length to end.", true);
    console.locate(7, 1);
    console.printText("FLOWRATE     LENGTH    COEFF      HEAD", true);
    console.printText(" (CFS)        (FT)      (-)       (FT)", true);
    console.printText(std::string(RULE_LENGTH, '-'), true);
}

// Where an entry starts on the screen, 1-based.
struct Place {
    int row;
    int column;
};

double readEntry(Console& console, Place place, int room)
{
    console.locate(place.row, place.column);
    return console.readNumber(room);
}

// Takes one weir's entries on `row`; false when flowrate and length were both
// left empty, which ends the table.
bool enterWeir(Console& console, int row)
{
    WeirRow weir;
    weir.flowrate = readEntry(console, {row, FLOWRATE_COLUMN}, FLOWRATE_ROOM);
    weir.length = readEntry(console, {row, LENGTH_COLUMN}, LENGTH_ROOM);
    if (weir.flowrate == 0 && weir.length == 0) return false;
    weir.coeff = readEntry(console, {row, COEFF_COLUMN}, COEFF_ROOM);
    // With the other three given, the head is what is computed.
    if (weir.flowrate == 0 || weir.length == 0 || weir.coeff == 0)
        weir.head = readEntry(console, {row, HEAD_COLUMN}, HEAD_ROOM);
    solveWeirRow(weir);
    console.locate(row, 1);
    console.printText(std::string(BLANKING_LENGTH, ' '), true);
    console.locate(row, 1);
    console.printText(formatWeirRow(weir), true);
    return true;
}

}  // namespace

void runWeirTable(Console& console)
{
    for (;;) {
        drawTableScreen(console);
        for (int n = 1; n <= MAX_WEIRS; ++n)
            if (!enterWeir(console, n + FIRST_DATA_ROW - 1)) break;
        awaitClosingKey(console);  // Repeat: a new table
    }
}
