#include "link/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "link/serial.h"
#include "platform/terminal.h"
#include "platform/uart.h"
#include "screen/criticalerror.h"
#include "screen/timing.h"

const char* const fatalMessages[] = {
    "Not Enough Memory, must have at least 120,000 bytes available...",
    "No Serial Port Found...",
    "Must use DOS 2.00 or higher",
};
static_assert(sizeof fatalMessages / sizeof fatalMessages[0] == 3);

VideoState startupVideoState = {3, 0, 0x0607, 0};
int criticalHandlerInstalled = 0;

namespace {

// Under the message that no port was found: why each device did not open.
void showPortReasons() {
  for (int index = 0; index < 2; ++index) {
    char reason[256];
    if (uartOpenFailure(index, reason, sizeof reason))
      std::printf("COM%d %s: %s\n", index + 1, uartDevicePath(index), reason);
  }
}

}  // namespace

void fatalExit(int index) {
  restoreVideoState(&startupVideoState);
  terminalClose();
  std::fputs(fatalMessages[index >= 0 && index < 3 ? index : 0], stdout);
  std::fputs("\n", stdout);
  if (index == FATAL_NO_SERIAL_PORT) showPortReasons();
  std::fflush(stdout);
  beep();
  if (criticalHandlerInstalled) removeCriticalHandler();
  restoreStartupMask();
  std::exit(FATAL_EXIT_CODE);
}
