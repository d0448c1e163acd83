// Pane display: rows, windows and the link lines of the Macintosh pane.
#include "files/panes.h"

#include "core/settings.h"
#include "core/state.h"
#include "files/paneside.h"
#include "files/rowformat.h"
#include "screen/textscreen.h"

namespace {

constexpr int SCROLL_UP = 0;
constexpr int SCROLL_DOWN = 1;

// In pane order: MAC_PANE is 0, PC_PANE 1.
constexpr int paneColumns[] = {MAC_PANE_COLUMN, PC_PANE_COLUMN};

int paneColumn(int pane) { return paneColumns[pane]; }

// Scrolls the pane's window (rows 2-21, the pane's columns and one more) by
// one line when index is just above or just below it, and moves paneTop.
void scrollToReach(int index, int pane) {
  int column = paneColumn(pane);
  int bottom = PANE_FIRST_ROW + PANE_ROWS - 1;
  // Moving paneTop together with the screen contents puts index on the freshly opened edge row:
  // with paneTop 5, index 25 makes paneTop 6, and the row offset becomes 19, the last one.
  if (index == paneTop[pane] - 1) {
    paneTop[pane]--;
    scrollWindow(PANE_FIRST_ROW, column, bottom, column + ROW_WIDTH, SCROLL_DOWN);
  } else if (index == paneTop[pane] + PANE_ROWS) {
    paneTop[pane]++;
    scrollWindow(PANE_FIRST_ROW, column, bottom, column + ROW_WIDTH, SCROLL_UP);
  }
}

}  // namespace

void drawEntryRow(int index, int attribute, int pane) {
  if (paneSide(pane)->needsLink && !linkUp) return;
  scrollToReach(index, pane);
  int offset = index - paneTop[pane];
  if (offset < 0 || offset >= PANE_ROWS) return;
  gotoRowCol(PANE_FIRST_ROW + offset, paneColumn(pane));
  placeCursor();
  setAttr(static_cast<uint8_t>(attribute));
  if (index >= paneCount[pane] || index < 0) {
    putPadded("", ROW_WIDTH);
  } else {
    char row[ROW_WIDTH + 1];
    paneSide(pane)->formatRow(index, row);
    setAttr(static_cast<uint8_t>(settings.hiLightAttr));
    putChar(static_cast<uint8_t>(row[0]));
    setAttr(static_cast<uint8_t>(attribute));
    putString(row + 1);
  }
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
}

void drawPane(int pane) {
  // These indexes all lie inside the window, so no call here scrolls and paneTop stays constant
  // through the loop.
  for (int i = 0; i < PANE_ROWS; i++) drawEntryRow(paneTop[pane] + i, settings.loLightAttr, pane);
  // With the link down the Macintosh rows above drew nothing, so this call supplies that pane's
  // text.
  showLinkState();
}

void showLinkState() {
  if (linkUp) return;
  setAttr(
      static_cast<uint8_t>(activePane == PC_PANE ? settings.loLightAttr : settings.hiLightAttr));
  gotoRowCol(9, 44);
  putString("Attempting link to Macintosh....");
  gotoRowCol(10, 48);
  putString("Macintosh not active....");
  gotoRowCol(11, 56);
  // Character 1Ah is the right arrow in the PC character set.
  putString("Press \x1A");
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
}
