/*
 * Forwards barIndex to the active pane's side, looked up afresh on every call, so a pane switch
 * needs no update here.
 */
#include "files/underbar.h"

#include "core/state.h"
#include "files/paneside.h"

namespace {

const PaneSide* side() { return paneSide(activePane); }

}  // namespace

int entryUnderBar() {
  if (!side()->hasTable()) return 0;
  // In an empty pane even barIndex 0 gives 0, because 0 < 0 fails.
  return barIndex >= 0 && barIndex < paneCount[activePane];
}

int underBarIsFolder() { return side()->entryIsFolder(barIndex); }

const char* underBarName() { return side()->entryName(barIndex); }

void underBarStamp(uint16_t* date, uint16_t* time) { side()->entryStamp(barIndex, date, time); }
