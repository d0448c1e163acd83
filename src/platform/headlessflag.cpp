/*
 * Holds the headless flag, storing any nonzero argument as 1.
 */
#include "platform/headlessflag.h"

namespace {
int headless = 0;
}

int platformHeadless() { return headless; }
void setPlatformHeadless(int on) { headless = on ? 1 : 0; }
