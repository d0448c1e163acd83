// Link start-up and port selection: every check reprograms the port from
// scratch and asks the partner for its current folder, so a partner that
// was switched on, or a cable plugged in, is found at the next check.
#pragma once
#include <cstdint>

// Resets the port used last (9600 baud, polled), opens the port commPort
// names at the speed baudCode names and switches it to interrupt receive;
// then queryCurrentFolder. When that port is absent: commPort changed to
// the other port, the switch reported (linkHooks.portSwitched: ztmac beeps,
// shows the notice and pauses), and the other port is opened; when it is
// absent too, fatalExit with "No Serial Port Found...". Returns 1 when the partner
// answered (macPath and macFreeBytes are then fresh), 0 with resultCode 8
// or 20 otherwise. Shows no error itself.
uint16_t linkCheck();
