// Logging a pane onto a directory or folder, reloading it, and the Log
// command.
#include "files/log.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/panes.h"
#include "link/linkcheck.h"
#include "link/requests.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

namespace {

constexpr int ANSWER_LENGTH = 255;

// The partner is gone: the Macintosh pane holds nothing, the status lines
// say so, and rows 2-21 are blank from column 41 to the end of the line.
void emptyMacPane() {
  paneTop[MAC_PANE] = paneCount[MAC_PANE] = 0;
  paneLeftOut[MAC_PANE] = 0;
  drawStatusLines();
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  for (int row = PANE_FIRST_ROW; row < PANE_FIRST_ROW + PANE_ROWS; row++) {
    gotoRowCol(row, MAC_PANE_COLUMN - 1);
    clearToEol();
  }
}

// Probes the partner and sets linkUp; without an answer the pane is
// emptied. Returns linkUp.
int followLinkState() {
  linkUp = linkCheck();
  if (!linkUp) emptyMacPane();
  return linkUp;
}

// Lists the partner's folder and redraws the drive/volume lines. A listing
// that a failed request cut short is reported; the pane then follows the
// link as after a probe (emptied when the partner has gone). Returns linkUp.
int listMacPane() {
  if (!listMacFolder() && resultCode > RESULT_OK) {
    showError("", 1);
    if (!followLinkState()) return 0;
  }
  drawStatusLines();
  return 1;
}

// The default answer of Log: the directory, volume or folder under the bar,
// a volume or folder without its final ":" ("Disk:" is offered as "Disk",
// while ":" and "::" keep theirs).
void defaultAnswer(char *answer) {
  answer[0] = '\0';
  if (barIndex < 0 || barIndex >= paneCount[activePane]) return;
  if (activePane == PC_PANE) {
    const PcEntry *entry = &pcEntries[barIndex];
    if (entry->attr == ATTR_DIRECTORY) std::strcpy(answer, entry->name);
    return;
  }
  const MacEntry *entry = &macEntries[barIndex];
  if (entry->kind != KIND_VOLUME && entry->kind != KIND_FOLDER) return;
  std::strcpy(answer, entry->name);
  size_t length = std::strlen(answer);
  if (length >= 3 && answer[length - 1] == ':') answer[length - 1] = '\0';
}

// The PC pane's path row after a listing. A current directory too deep for
// pcDirectory (the program started there) is left for the root of its
// drive, so that the row always names the directory listed.
void followPcDirectory() {
  if (readPcDirectory()) return;
  resultCode = ERR_TOO_LONG;
  showError("", 1);
  char root[] = "\\";
  listPcDirectory(root);
  readPcDirectory();
}

}  // namespace

int macFolderPath(const char *answer, char *path) {
  path[0] = '\0';
  int relative = answer[0] != ':';
  if (relative && macPathCut) return 0;
  size_t base = relative ? std::strlen(macPath) : 0;
  size_t length = std::strlen(answer);
  size_t total = base + length;
  int colon = total == 0 || (length > 0 ? answer[length - 1] : macPath[base - 1]) != ':';
  if (total + colon > PATH_BYTES - 1) return 0;
  std::memcpy(path, macPath, base);
  std::memcpy(path + base, answer, length);
  if (colon) path[total++] = ':';
  path[total] = '\0';
  return 1;
}

void logPcDirectory(char *path) {
  listPcDirectory(path);
  followPcDirectory();
  drawStatusLines();
  drawPane(PC_PANE);
}

void logMacFolder(const char *path) {
  if (!followLinkState()) {
    barIndex = 0;
  } else if (changeMacFolder(path)) {
    listMacPane();
  } else {
    showError("", 1);
    // A link that failed on the way is probed again, not listed through.
    if (resultCode != ERR_COMMUNICATION || followLinkState()) listMacPane();
  }
  drawPane(MAC_PANE);
}

void reloadPane(int pane) {
  int16_t top = paneTop[pane];
  int16_t bar = barIndex;
  if (pane == PC_PANE) {
    char here[1] = "";
    listPcDirectory(here);
    followPcDirectory();
    drawStatusLines();
  } else {
    if (followLinkState()) {
      changeMacFolder("");
      if (!listMacPane()) top = 0;
    } else {
      top = 0;
    }
  }
  if (pane == activePane) {
    paneTop[pane] = top;
    barIndex = bar;
  }
  drawPane(pane);
}

int macPaneIsCurrent() {
  if (queryCurrentFolder() && std::strcmp(macPath, macPaneFolder) == 0) return 1;
  int16_t code = resultCode == RESULT_OK ? ERR_PANE_CHANGED : resultCode;
  paneTop[MAC_PANE] = 0;
  reloadPane(MAC_PANE);
  if (activePane == MAC_PANE) barIndex = 0;
  resultCode = code;
  return 0;
}

void logCommand() {
  char answer[ANSWER_LENGTH + 1];
  showPrompt("Log to:");
  defaultAnswer(answer);
  if (!editLine(answer, ANSWER_LENGTH)) return;
  if (activePane == PC_PANE) {
    if (std::strcmp(answer, ".") == 0) std::strcpy(answer, "\\");
    logPcDirectory(answer);
  } else {
    char path[PATH_BYTES];
    if (!macFolderPath(answer, path)) {
      resultCode = ERR_TOO_LONG;
      showError("", 1);
      return;
    }
    logMacFolder(path);
  }
}
