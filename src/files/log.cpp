// Logging a pane onto a directory or folder, reloading it, and the Log
// command; what differs between the sides is in their records
// (files/paneside.h).
#include "files/log.h"

#include <cstring>

#include "core/state.h"
#include "files/panes.h"
#include "files/paneside.h"
#include "link/requests.h"
#include "screen/prompts.h"

namespace {

constexpr int ANSWER_LENGTH = 255;

}  // namespace

void logPcDirectory(char *path) {
  enterPcDirectory(path);
  drawPane(PC_PANE);
}

void logMacFolder(const char *path) {
  enterMacFolder(path);
  drawPane(MAC_PANE);
}

// Relisting may reset the window top and barIndex, so both are saved first; a failed relist puts
// the top at 0.
void reloadPane(int pane) {
  int16_t top = paneTop[pane];
  int16_t bar = barIndex;
  if (!paneSide(pane)->relist()) top = 0;
  if (pane == activePane) {
    paneTop[pane] = top;
    barIndex = bar;
  }
  drawPane(pane);
}

int macPaneIsCurrent() {
  if (queryCurrentFolder() && std::strcmp(macPath, macPaneFolder) == 0) return 1;
  // Kept aside because the requests made by the reload overwrite resultCode.
  int16_t code = resultCode == RESULT_OK ? ERR_PANE_CHANGED : resultCode;
  // Cleared before the reload, which saves and restores the top; barIndex is restored too, so it
  // is zeroed afterwards.
  paneTop[MAC_PANE] = 0;
  reloadPane(MAC_PANE);
  if (activePane == MAC_PANE) barIndex = 0;
  resultCode = code;
  return 0;
}

void logCommand() {
  const PaneSide *side = paneSide(activePane);
  char answer[ANSWER_LENGTH + 1];
  showPrompt("Log to:");
  answer[0] = '\0';
  // An empty pane has no entry to offer, so the answer starts blank.
  if (barIndex >= 0 && barIndex < paneCount[activePane]) side->logDefault(barIndex, answer);
  if (!editLine(answer, ANSWER_LENGTH)) return;
  char path[PATH_BYTES];
  // On the Macintosh side "Docs" typed in "Disk:" becomes "Disk:Docs:".
  if (!side->logPath(answer, path)) {
    resultCode = ERR_TOO_LONG;
    showError("", 1);
    return;
  }
  side->logOnto(path);
  drawPane(activePane);
}
