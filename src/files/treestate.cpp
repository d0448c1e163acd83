/*
 * Selection, logged place and first shown row all start on the root line, so they need no grid
 * rows before the first scan.
 */
#include "files/treestate.h"

#include "core/settings.h"
#include "screen/textscreen.h"

char treeRoot[TREE_ROOT_BYTES] = "";
char loggedPath[TREE_PATH_BYTES] = "";
TreePlace treeSelection = {-1, 0};
TreePlace treeLogged = {-1, 0};
int treeTop = -1;
int treeLeft = 0;
int treeAbort = 0;
int treeOutOfMemory = 0;

void treeMessage(const char* text) {
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  clearRow(23);
  gotoRowCol(23, 0);
  putString(text);
}
