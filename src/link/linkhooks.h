// The seams between the link and the program that drives it, as
// link/copyhooks.h is for the copy engine: link start-up and the fatal
// exit never draw and never read the keyboard themselves; they report
// through these hooks. ztmac sets them to its message line and its exit
// screen (shell/linknotices.h); zt sets its own. A hook left null does
// nothing.
#pragma once
#include <cstdint>

struct LinkHooks {
  // linkCheck, when the configured port is absent and commPort has just
  // been switched: the missing port and the one used now (0 = COM1). Returns
  // when the notice has been seen (ztmac: a beep, the notice on the message
  // line and a pause of up to 3 seconds, or until a key).
  void (*portSwitched)(uint16_t missingPort, uint16_t newPort);
  // fatalExit, first: says why the program ends (an index of fatalMessages,
  // core/messages.h) after giving the terminal back.
  void (*fatalReported)(int index);
};

extern LinkHooks linkHooks;

// The hooks called safely (a null hook does its nothing).
void hookPortSwitched(uint16_t missingPort, uint16_t newPort);
void hookFatalReported(int index);
