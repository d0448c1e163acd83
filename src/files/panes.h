// Drawing the two file panes: one entry row, a whole pane window, and the
// link messages shown in the Macintosh pane while the partner is away.
#pragma once

#include "files/panegeometry.h"

// Draws entry index of the pane in the row attribute (the tag mark always in
// hiLightAttr); an index past the pane's count gives a blank row. Index
// paneTop - 1 or paneTop + 20 first scrolls the window by one line and moves
// paneTop. Draws nothing in the Macintosh pane while linkUp is 0, nor for an
// index that is still outside the window. Leaves loLightAttr current.
void drawEntryRow(int index, int attribute, int pane);

// Draws the 20 rows paneTop .. paneTop + 19 of the pane in loLightAttr, then
// showLinkState. The bar is left to the main loop.
void drawPane(int pane);

// While linkUp is 0, writes the three link lines into the Macintosh pane,
// bright when that pane is active; does nothing while the link is up.
void showLinkState();
