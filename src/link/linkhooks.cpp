/*
 * With no hook set a report returns at once, and link start-up or the fatal exit carries on.
 */
#include "link/linkhooks.h"

LinkHooks linkHooks = {nullptr, nullptr};

void hookPortSwitched(uint16_t missingPort, uint16_t newPort) {
  if (linkHooks.portSwitched) linkHooks.portSwitched(missingPort, newPort);
}

void hookFatalReported(int index) {
  if (linkHooks.fatalReported) linkHooks.fatalReported(index);
}
