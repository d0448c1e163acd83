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

// Under "No Serial Port Found...": each port whose device another program
// holds, and which program that is.
void showPortHolders() {
  for (int i = 0; i < UART_PORTS; i++) {
    int holder = uartPortHolder(i);
    if (holder == 0) continue;
    char name[64];
    if (holder < 0) {
      std::printf("COM%d %s: in use by another program\n", i + 1, uartPortDevice(i));
    } else if (portLockProgramName(holder, name, sizeof name)) {
      std::printf("COM%d %s: in use by PID %d (%s)\n", i + 1, uartPortDevice(i), holder, name);
    } else {
      std::printf("COM%d %s: in use by PID %d\n", i + 1, uartPortDevice(i), holder);
    }
  }
}

}  // namespace

void fatalExit(int index) {
  restoreVideoState(&startupVideoState);
  terminalClose();
  std::fputs(fatalMessages[index >= 0 && index < 3 ? index : 0], stdout);
  std::fputs("\n", stdout);
  if (index == FATAL_NO_SERIAL_PORT) showPortHolders();
  std::fflush(stdout);
  beep();
  if (criticalHandlerInstalled) removeCriticalHandler();
  restoreStartupMask();
  std::exit(FATAL_EXIT_CODE);
}
