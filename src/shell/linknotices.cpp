/*
 * Tells the user about serial-port trouble on the link's behalf. setScreenLinkHooks puts the two
 * public routines into linkHooks, so the link calls them without naming the screen code.
 * showPortSwitch writes on the running screen and waits; reportFatal first gives the terminal
 * back, then prints plain text.
 */
#include "shell/linknotices.h"

#include <cstdio>

#include "core/messages.h"
#include "link/linkhooks.h"
#include "platform/portlock.h"
#include "platform/terminal.h"
#include "platform/timing.h"
#include "platform/uart.h"
#include "screen/criticalerror.h"
#include "screen/prompts.h"

VideoState startupVideoState = {3, 0, 0x0607, 0};
int criticalHandlerInstalled = 0;

namespace {

void putPortDigit(uint16_t port) { putChar(static_cast<uint8_t>('1' + port)); }

// Under the message that no port was found: why each device did not open,
// or which program holds it.
void showPortReasons() {
  // A negative holder means the port is taken by an unnamed program, a positive one is its PID,
  // and zero leads to the open failure. A port with neither prints nothing.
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

void setScreenLinkHooks() {
  linkHooks.portSwitched = showPortSwitch;
  linkHooks.fatalReported = reportFatal;
}

void showPortSwitch(uint16_t missingPort, uint16_t newPort) {
  beep();
  showPrompt("");
  putString(portSwitchNotice[0]);
  putPortDigit(missingPort);
  putString(portSwitchNotice[1]);
  putPortDigit(newPort);
  putString(portSwitchNotice[2]);
  waitKeyOrTimeout();
}

void reportFatal(int index) {
  restoreVideoState(&startupVideoState);
  terminalClose();
  // Printed after terminalClose so the text stays on the user's own terminal. An index out of
  // range, such as -1, falls back to message 0.
  std::fputs(fatalMessages[index >= 0 && index < FATAL_MESSAGE_COUNT ? index : 0], stdout);
  std::fputs("\n", stdout);
  if (index == FATAL_NO_SERIAL_PORT) showPortReasons();
  std::fflush(stdout);
  beep();
  // The flag is still 0 when startProgram's port and memory checks fail, as the handler is
  // installed after them.
  if (criticalHandlerInstalled) removeCriticalHandler();
}
