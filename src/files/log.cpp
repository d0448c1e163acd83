// Logging a pane onto a directory or folder, reloading it, and the Log
// command.
#include "files/log.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/panes.h"
#include "platform/dosfs.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"

namespace {

constexpr int ANSWER_LENGTH = 255;

// pcDirectory <- the current drive and directory in DOS form ("C:\WORK").
void readPcDirectory() {
  pcDirectory[0] = static_cast<char>('A' + dosCurrentDrive());
  pcDirectory[1] = ':';
  pcDirectory[2] = '\\';
  if (!dosGetCurrentDir(0, pcDirectory + 3, PATH_BYTES - 3)) pcDirectory[3] = '\0';
}

// The default answer of Log: the directory under the bar.
void defaultAnswer(char *answer) {
  answer[0] = '\0';
  if (barIndex < 0 || barIndex >= paneCount[activePane]) return;
  if (activePane == PC_PANE) {
    const PcEntry *entry = &pcEntries[barIndex];
    if (entry->attr == ATTR_DIRECTORY) std::strcpy(answer, entry->name);
  }
}

}  // namespace

void logPcDirectory(char *path) {
  listPcDirectory(path);
  readPcDirectory();
  drawStatusLines();
  drawPane(PC_PANE);
}

void reloadPane(int pane) {
  int top = paneTop[pane];
  int bar = barIndex;
  if (pane != PC_PANE) return;
  char here[1] = "";
  listPcDirectory(here);
  readPcDirectory();
  drawStatusLines();
  if (pane == activePane) {
    paneTop[pane] = static_cast<int16_t>(top);
    barIndex = static_cast<int16_t>(bar);
  }
  drawPane(pane);
}

void logCommand() {
  char answer[ANSWER_LENGTH + 1];
  showPrompt("Log to:");
  defaultAnswer(answer);
  if (!editLine(answer, ANSWER_LENGTH)) return;
  if (activePane != PC_PANE) return;
  if (std::strcmp(answer, ".") == 0) std::strcpy(answer, "\\");
  logPcDirectory(answer);
}
