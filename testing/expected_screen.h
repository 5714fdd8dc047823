#pragma once

#include <string>

// The screen's fixed texts as a person reads them, written out here once
// for every test, on their own and not taken from the program's constants:
// a changed heading is one change in the program and one here.
namespace expected_screen {

inline const std::string TITLE_ROW = std::string(37, ' ') + "WEIRS";
inline const std::string INSTRUCTION = "Enter up to 10 weirs.";
inline const std::string END_INSTRUCTION = "Enter <Return> only for flowrate and length to end.";
inline const std::string HEADS = "FLOWRATE     LENGTH    COEFF      HEAD";
inline const std::string UNITS = " (CFS)        (FT)      (-)       (FT)";
inline const std::string TABLE_RULE(41, '-');
inline const std::string FOOTER =
    "<Shift> <Prt Sc> print         <Return> repeat         <Space Bar> back to menu";
inline const std::string FOOTER_RULE(79, '-');
// The row typed as Return, 10, 3.33, 1.
inline const std::string FIRST_RESULT = "  33.30       10.0     3.330      1.00";

}  // namespace expected_screen
