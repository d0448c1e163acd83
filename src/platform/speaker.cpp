/*
 * Tones add to one counter whether or not the bell rings; divisor and length are ignored.
 */
#include "platform/speaker.h"

#include "platform/headlessflag.h"
#include "platform/terminal.h"

namespace {
int rings = 0;
}

void speakerTone(uint16_t, uint16_t) {
  ++rings;
  if (!platformHeadless()) terminalBell();
}

int speakerCount() { return rings; }
void speakerResetCount() { rings = 0; }
