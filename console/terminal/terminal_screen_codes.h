#pragma once

#include "console/screen/screen_codes.h"

// The codes the screen is drawn with, from the current terminal's entry
// (after setupterm), each as tputs expands it.
ScreenCodes terminalScreenCodes();
