/*
 * Repaints the main screen in layers, the frame first and the panes last.
 */
#include "files/redraw.h"

#include "core/state.h"
#include "files/panes.h"
#include "screen/mainscreen.h"

void redrawScreen() {
  drawMainFrame();
  drawStatusLines();
  drawPane(PC_PANE);
  drawPane(MAC_PANE);
}
