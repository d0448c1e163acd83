/*
 * The list is picked by activePane on every call, and only entryUnderBar tests for a null list or
 * a barIndex out of range; the other functions rely on that test.
 */
#include "files/underbar.h"

#include "core/state.h"

int entryUnderBar() {
  const PcEntry* pc = pcEntries;
  const MacEntry* mac = macEntries;
  if (activePane == PC_PANE ? pc == nullptr : mac == nullptr) return 0;
  return barIndex >= 0 && barIndex < paneCount[activePane];
}

// The PC side compares the whole attribute byte, so 11h (directory plus read-only) answers 0.
int underBarIsFolder() {
  if (activePane == PC_PANE) return pcEntries[barIndex].attr == ATTR_DIRECTORY;
  uint8_t kind = macEntries[barIndex].kind;
  return kind == KIND_FOLDER || kind == KIND_VOLUME;
}

const char* underBarName() {
  return activePane == PC_PANE ? pcEntries[barIndex].name : macEntries[barIndex].name;
}

void underBarStamp(uint16_t* date, uint16_t* time) {
  if (activePane == PC_PANE) {
    *date = pcEntries[barIndex].date;
    *time = pcEntries[barIndex].time;
  } else {
    *date = macEntries[barIndex].date;
    *time = macEntries[barIndex].time;
  }
}
