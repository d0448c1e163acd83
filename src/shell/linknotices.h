// What the link reports, on ztmac's screen: the notice that the configured
// serial port is missing, and the exit when a start-up check fails.
#pragma once

#include "screen/textscreen.h"

// The video state found at start-up, restored at every exit.
extern VideoState startupVideoState;
// Nonzero while the critical-error handler is installed (the fatal exit
// then removes it).
extern int criticalHandlerInstalled;

// Sets linkHooks (link/linkhooks.h) to the two below.
void setScreenLinkHooks();
// Beep, the message line blanked, then "Cannot find COM", the digit of the
// missing port, ": --Switching to COM", the digit of the new one and ":";
// waits up to 3 seconds or for a key other than Enter (0 = COM1).
void showPortSwitch(uint16_t missingPort, uint16_t newPort);
// Gives the terminal back as it was at start-up, writes the message of the
// index there (for no serial port, with the reason each device did not
// open, or the PID and name of the program that holds it), beeps and
// removes the critical-error handler if installed.
void reportFatal(int index);
