// The Macintosh pane at the start of a test against the partner: the
// headless screen, the serial ports reset, the buffers, sorting by name on
// COM1, both panes empty and no link; and the names the pane lists.
#pragma once
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "files/sorting.h"
#include "platform/headless.h"
#include "platform/uart.h"

// Sets all that up, the settings before kept in saved; 0 when the buffers
// cannot be had.
inline int beginMacPane(SettingsBlock* saved) {
  uartReset();
  headlessBegin();
  if (allocateBuffers() != 1) return 0;
  *saved = settings;
  settings.sortBy = SORT_NAME;
  settings.commPort = 0;
  activePane = previousPane = MAC_PANE;
  barIndex = previousBarIndex = 0;
  for (int pane = 0; pane < 2; pane++) paneTop[pane] = paneCount[pane] = paneSavedBar[pane] = 0;
  linkUp = 0;
  resultCode = 0;
  return 1;
}
// The names of the Macintosh pane's entries, in its order.
inline std::vector<std::string> macPaneNames() {
  std::vector<std::string> out;
  for (int i = 0; i < paneCount[MAC_PANE]; i++) out.push_back(macEntries[i].name);
  return out;
}
