#include "shell/mainloop.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "files/navigation.h"
#include "files/panes.h"
#include "files/tagging.h"
#include "screen/commandbar.h"
#include "screen/mainscreen.h"
#include "screen/textscreen.h"

namespace {

// Steps 1-7 of a pass: clamp the window and the bar, draw the bar, the
// command bar and the message line.
void drawPassState() {
  int16_t& top = paneTop[activePane];
  int16_t count = paneCount[activePane];
  if (count < top) top = count;
  if (barIndex != 0 && barIndex >= count) barIndex = static_cast<int16_t>(count - 1);
  if (barIndex < 0) barIndex = 0;
  paneSavedBar[activePane] = barIndex;
  drawEntryRow(barIndex, settings.barAttr, activePane);
  if (activePane == PC_PANE && pcEntries != nullptr) currentPcEntry = &pcEntries[barIndex];
  // The word follows what the pane lists, which a probe of a restarted
  // partner does not change.
  std::memcpy(primaryEraseWord, activePane == MAC_PANE && macPaneFolder[0] == 0 ? "Eject" : "Erase",
              6);
  if (groupMode) {
    drawTagTotals();
  } else {
    drawCommandBar(primaryBar);
    drawMessageLine();
  }
}

}  // namespace

void dispatchKey(KeyCode key) {
  CommandBar bar = groupMode ? groupBar : primaryBar;
  if (isCommandLetter(bar, key)) {
    commandLetter = static_cast<uint8_t>(key);
    drawCommandBar(bar);
  }
  // Enter stands for the last command letter accepted.
  if (key == KEY_ENTER) key = commandLetter;
  if (navigationKey(key)) return;
  runCommandKey(key);
}

int mainLoopPass() {
  quitConfirmed = 0;
  drawPassState();
  hideCursor();
  KeyCode key = getCommandKey(activePane == MAC_PANE);
  // Saved before dispatch, which may move the bar or switch panes.
  previousBarIndex = barIndex;
  previousPane = activePane;
  dispatchKey(key);
  return !quitConfirmed;
}

void mainLoop() {
  while (mainLoopPass()) {
  }
}
