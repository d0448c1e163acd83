#include "link/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "link/serial.h"
#include "platform/portlock.h"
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

// Under the message that no port was found: why each device did not open,
// or which program holds it.
void showPortReasons() {
  for (int index = 0; index < UART_PORTS; ++index) {
    int holder = uartPortHolder(index);
    char text[256];
    if (holder < 0) {
      std::printf("COM%d %s: in use by another program\n", index + 1, uartDevicePath(index));
    } else if (holder > 0 && portLockProgramName(holder, text, sizeof text)) {
      std::printf("COM%d %s: in use by PID %d (%s)\n", index + 1, uartDevicePath(index), holder,
                  text);
    } else if (holder > 0) {
      std::printf("COM%d %s: in use by PID %d\n", index + 1, uartDevicePath(index), holder);
    } else if (uartOpenFailure(index, text, sizeof text)) {
      std::printf("COM%d %s: %s\n", index + 1, uartDevicePath(index), text);
    }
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
