/*
 * Reports first, then restores the interrupt mask, because std::exit does not return to do either.
 */
#include "link/fatal.h"

#include <cstdlib>

#include "link/linkhooks.h"
#include "link/serial.h"

void fatalExit(int index) {
  hookFatalReported(index >= 0 && index < FATAL_MESSAGE_COUNT ? index : FATAL_NO_MEMORY);
  restoreStartupMask();
  std::exit(FATAL_EXIT_CODE);
}
