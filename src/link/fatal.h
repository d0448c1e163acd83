// Ending the program when a start-up check fails (the main program's checks
// and the link start-up's search for a port).
#pragma once

#include "screen/textscreen.h"

constexpr int FATAL_NO_MEMORY = 0;
constexpr int FATAL_NO_SERIAL_PORT = 1;
constexpr int FATAL_OLD_DOS = 2;
constexpr int FATAL_EXIT_CODE = 69;
extern const char* const fatalMessages[3];

// The video state found at start-up, restored at every exit.
extern VideoState startupVideoState;
// Nonzero while the critical-error handler is installed (fatalExit then
// removes it).
extern int criticalHandlerInstalled;

// Gives the terminal back as it was at start-up, writes the message of the
// index there (for no serial port, with the reason each device did not
// open, or the PID and name of the program that holds it), beeps, removes
// the critical-error handler if installed, puts back the interrupt
// controller's start-up mask and ends the process with exit code 69.
[[noreturn]] void fatalExit(int index);
