#pragma once

// The four quantities of one weir. A quantity of 0 was not given and marks
// the one to compute.
struct WeirRow {
    double flowrate = 0;  // cubic feet per second
    double length = 0;    // feet
    double coeff = 0;     // no unit
    double head = 0;      // feet
};
