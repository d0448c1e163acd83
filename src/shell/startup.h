// Start-up and the orderly exit of the main program.
#pragma once

// The /E switch: 1 when the arguments (after the program name) are exactly
// one, of exactly two characters, a slash and E in either case.
int exceptionSwitchGiven(int argc, const char* const* argv);
// ZTMAC_VERIFY: 1 when it is "on" (every copy is read back and compared,
// copy/verify.h), else 0.
int verifySettingOn();

// Takes over the terminal and runs the start-up steps, ending with the main
// screen drawn and the cursor hidden. A terminal that cannot be used (none,
// or smaller than 80 x 25) ends the program with the reason on standard
// error and exit code 69, the terminal untouched; a failed start-up check
// ends it through fatalExit.
void startProgram(int argc, const char* const* argv);

// Gives the machine back after Quit: blank screen, the start directory,
// the serial port in its polled state, the video state and the terminal as
// they were at start-up.
void shutdown();
