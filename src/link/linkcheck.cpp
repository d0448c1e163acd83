#include "link/linkcheck.h"

#include "core/settings.h"
#include "link/fatal.h"
#include "link/linkhooks.h"
#include "link/requests.h"
#include "link/serial.h"

namespace {

constexpr uint16_t FASTEST_RATE_INDEX = 8;  // 57600 baud; baudCode counts down from it

uint16_t openConfiguredPort() {
  serialPort.portIndex = settings.commPort;
  return openPortPolled(static_cast<uint16_t>(FASTEST_RATE_INDEX - settings.baudCode), LINE_8N1);
}

// The configured port is absent: switches commPort to the other port and
// has the notice shown.
void switchPorts() {
  uint16_t missing = settings.commPort;
  settings.commPort = static_cast<uint16_t>(1 - settings.commPort);
  hookPortSwitched(missing, settings.commPort);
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
