#include "link/linkcheck.h"

#include "core/messages.h"
#include "core/settings.h"
#include "link/fatal.h"
#include "link/requests.h"
#include "link/serial.h"
#include "platform/timing.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

namespace {

constexpr uint16_t FASTEST_RATE_INDEX = 8;  // 57600 baud; baudCode counts down from it

uint16_t openConfiguredPort() {
  serialPort.portIndex = settings.commPort;
  return openPortPolled(static_cast<uint16_t>(FASTEST_RATE_INDEX - settings.baudCode), LINE_8N1);
}

void putPortDigit() { putChar(static_cast<uint8_t>('1' + settings.commPort)); }

// The configured port is absent: says so, switches commPort to the other
// port and pauses so that the notice can be read.
void switchPorts() {
  beep();
  showPrompt("");
  putString(portSwitchNotice[0]);
  putPortDigit();
  putString(portSwitchNotice[1]);
  settings.commPort = static_cast<uint16_t>(1 - settings.commPort);
  putPortDigit();
  putString(portSwitchNotice[2]);
  waitKeyOrTimeout();
}

}  // namespace

uint16_t linkCheck() {
  openPortPolled(RESET_RATE_INDEX, LINE_8N1);
  if (!openConfiguredPort()) {
    switchPorts();
    if (!openConfiguredPort()) fatalExit(FATAL_NO_SERIAL_PORT);
  }
  enableReceiveInterrupt();
  return static_cast<uint16_t>(queryCurrentFolder());
}
