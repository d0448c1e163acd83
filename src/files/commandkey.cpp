#include "files/commandkey.h"

#include "core/settings.h"
#include "core/state.h"
#include "files/log.h"
#include "files/panes.h"
#include "link/linkcheck.h"
#include "screen/criticalerror.h"
#include "screen/keyinput.h"

namespace {

// Probes the partner; when the answer differs from linkUp, the Macintosh
// pane follows it (emptied, or listed again with the bar on its first
// entry while it is active).
void followLink() {
  int answered = linkCheck() != 0;
  if (answered == (linkUp != 0)) return;
  int16_t bar = barIndex;
  logMacFolder("");
  barIndex = bar;
  if (activePane == MAC_PANE && linkUp) {
    barIndex = previousBarIndex = 0;
    drawEntryRow(0, settings.barAttr, MAC_PANE);
  }
}

}  // namespace

KeyCode getCommandKey(int probeLink) {
  KeyCode key;
  criticalErrorFlag = 0;
  do {
    key = waitKeyTimed();
    if (probeLink) followLink();
  } while (isNoKey(key));
  return foldKey(key);
}
