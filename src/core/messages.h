// The system's texts that more than one layer shows: the message of each
// resultCode, the reasons a start-up check ends the program, and the pieces
// of the notice that a serial port is missing. The link reports by code
// and index; each front end (ztmac's screen, zt's output) shows these.
#pragma once

#include "core/state.h"

// The text of each resultCode (core/state.h); 24 and 26 are empty.
extern const char* const errorMessages[ERROR_MESSAGE_COUNT];

// Why a start-up check ends the program (fatalExit, link/fatal.h), by index.
constexpr int FATAL_NO_MEMORY = 0;
constexpr int FATAL_NO_SERIAL_PORT = 1;
constexpr int FATAL_OLD_DOS = 2;
constexpr int FATAL_MESSAGE_COUNT = 3;
extern const char* const fatalMessages[FATAL_MESSAGE_COUNT];

// The three pieces of the notice shown when the configured port is absent:
// the first, the digit of the missing port, the second, the digit of the
// port switched to, the last.
extern const char* const portSwitchNotice[3];
