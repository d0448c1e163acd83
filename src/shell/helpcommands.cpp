/*
 * Shows a help page and repaints; Group help redraws its bar itself because a later pass redraws
 * only the primary one.
 */
#include "shell/helpcommands.h"

#include "files/redraw.h"
#include "screen/commandbar.h"
#include "screen/help.h"

void primaryHelpCommand() {
  showPrimaryHelp();
  redrawScreen();
}

void groupHelpCommand() {
  showGroupHelp();
  redrawScreen();
  drawCommandBar(groupBar);
}
