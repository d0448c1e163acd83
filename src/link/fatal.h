// Ending the program when a start-up check fails (the main program's checks
// and the link start-up's search for a port).
#pragma once

#include "core/messages.h"

constexpr int FATAL_EXIT_CODE = 69;

// Reports the message of the index through linkHooks.fatalReported (ztmac:
// the terminal given back as at start-up, the message there, for no serial
// port with the reason each device did not open or the PID and name of the
// program that holds it, a beep, the critical-error handler removed), puts
// back the interrupt controller's start-up mask and ends the process with
// exit code 69. An index out of range reports FATAL_NO_MEMORY.
[[noreturn]] void fatalExit(int index);
