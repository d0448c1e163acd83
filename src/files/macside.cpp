// The Macintosh side of the panes: the entries of macEntries, names kept as
// typed, listing and logging the partner's folders, Erase and Rename
// through the partner, and the Tree of a volume.
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/panegeometry.h"
#include "files/paneside.h"
#include "files/patterns.h"
#include "files/rowformat.h"
#include "files/sorting.h"
#include "files/treestate.h"
#include "link/linkcheck.h"
#include "link/requests.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

namespace {

constexpr int MAC_NAME_FIELD = 64;
// A full Macintosh path: macPath (255) and a name (63).
constexpr int MAC_FULL_PATH_BYTES = PATH_BYTES + MAC_NAME_BYTES;
constexpr int VOLUME_ANSWER = 60;
static_assert(MAC_NAME_FIELD <= RENAME_FIELD_MAX && VOLUME_ANSWER <= TREE_ANSWER_MAX);

const char *const macTreeBar[] = {"Help",        "Log",          "Change-volume", "Reread",
                                  "Make-folder", "Erase-folder", "Quit",          ""};

int hasTable() { return macEntries != nullptr; }
const char *entryName(int index) { return macEntries[index].name; }

int entryIsFolder(int index) {
  uint8_t kind = macEntries[index].kind;
  return kind == KIND_FOLDER || kind == KIND_VOLUME;
}

uint16_t *entryTag(int index) { return &macEntries[index].tagged; }
uint32_t entrySize(int index) { return macEntries[index].size; }

void entryStamp(int index, uint16_t *date, uint16_t *time) {
  *date = macEntries[index].date;
  *time = macEntries[index].time;
}

void formatRow(int index, char *row) { formatMacRow(&macEntries[index], row); }
void takeEntry(int) {}
void targetName(char *) {}

// A folder inside a volume, a volume at volume level.
const char *folderWord() { return macPath[0] == 0 ? " Volume " : " folder "; }

// The synthetic entries stand for the volume level and the parent folder;
// as paths below macPath they would name the volume or a folder above the
// pane, so they are never sent.
int isSyntheticEntry(const char *name) {
  return std::strcmp(name, ":") == 0 || std::strcmp(name, "::") == 0;
}

int eraseItem(const char *name, int isFolder) {
  char path[MAC_FULL_PATH_BYTES];
  if (isFolder) {
    if (isSyntheticEntry(name)) {
      resultCode = ERR_NOT_EMPTY;
      return 0;
    }
    if (macPathCut) {  // only part of the folder's path is known
      resultCode = ERR_TOO_LONG;
      return 0;
    }
    std::snprintf(path, sizeof path, "%s%s", macPath, name);
  } else {
    std::snprintf(path, sizeof path, "%s", name);
  }
  if (!queryCurrentFolder() || !selectMacName(path, 0, 0)) return 0;
  if (deleteMacItem()) return 1;
  if (isFolder && resultCode == ERR_READ_ONLY) resultCode = ERR_NOT_EMPTY;
  return 0;
}

int renameItem(const char *oldName, const char *newName) {
  if (!renameMacItem(oldName, newName)) return 0;
  int16_t top = paneTop[MAC_PANE];
  int16_t bar = barIndex;
  listMacFolder();
  paneTop[MAC_PANE] = top;
  barIndex = bar;
  resortPanes();
  return 1;
}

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

// A volume or folder without its final ":" ("Disk:" is offered as "Disk",
// while ":" and "::" keep theirs).
void logDefault(int index, char *answer) {
  const MacEntry *entry = &macEntries[index];
  if (entry->kind != KIND_VOLUME && entry->kind != KIND_FOLDER) return;
  std::strcpy(answer, entry->name);
  size_t length = std::strlen(answer);
  if (length >= 3 && answer[length - 1] == ':') answer[length - 1] = '\0';
}

int logPath(char *answer, char *path) { return macFolderPath(answer, path); }
void logOnto(char *path) { enterMacFolder(path); }

int relist() {
  if (!followLinkState()) return 0;
  changeMacFolder("");
  return listMacPane();
}

int startTree() {
  if (macPath[0] == '\0') return 0;  // no volume entered
  if (macPathCut) {                  // no path to come back to
    resultCode = ERR_TOO_LONG;
    showError("", 1);
    return 0;
  }
  std::strcpy(loggedPath, macPath);
  loggedPath[std::strlen(loggedPath) - 1] = '\0';
  return 1;
}

int logInTree(const char *path, int fits) {
  if (!fits || !changeMacFolder(path)) {
    if (!fits) resultCode = ERR_TOO_LONG;
    showError("", 1);
    return 0;
  }
  std::strcpy(loggedPath, macPath);
  size_t length = std::strlen(loggedPath);
  if (length > 0) loggedPath[length - 1] = '\0';
  return 1;
}

int changeRoot(const char *answer) {
  char volume[VOLUME_ANSWER + 2];
  std::strcpy(volume, answer);
  size_t length = std::strlen(volume);
  if (volume[length - 1] == ':') volume[--length] = '\0';
  if (length == 0 || length >= TREE_ROOT_BYTES) return 0;
  volume[length] = ':';
  volume[length + 1] = '\0';
  if (!changeMacFolder(volume)) return 0;
  // The volume as the partner spells it (the answer may differ in case).
  size_t named = std::strlen(macPath);
  if (named >= 2 && named <= TREE_ROOT_BYTES) {
    std::memcpy(treeRoot, macPath, named - 1);
    treeRoot[named - 1] = '\0';
  } else {
    volume[length] = '\0';
    std::strcpy(treeRoot, volume);
  }
  return 1;
}

// A change of volume logs nothing: the pane goes back to the folder last
// logged.
void takeNewLoggedPath() {}

int fitsRequest(const char *path) {
  return std::strlen(path) <= static_cast<size_t>(ITEM_NAME_MAX);
}

void typedFolderName(char *) {}

int removeFolder(const char *path) {
  return queryCurrentFolder() && selectMacName(path, 0, 0) && macNameExists() && deleteMacItem();
}

int firstSubfolder(const char *path, char *name) {
  char folder[TREE_PATH_BYTES];
  if (std::snprintf(folder, sizeof folder, "%s:", path) >= TREE_PATH_BYTES) return 0;
  return changeMacFolder(folder) && firstMacFolder(name);
}

int mayDescend(const char *) { return 1; }

void leaveTree() {
  char folder[TREE_PATH_BYTES + 1];
  std::snprintf(folder, sizeof folder, "%s:", loggedPath);
  changeMacFolder(folder);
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

void enterMacFolder(const char *path) {
  if (!followLinkState()) {
    barIndex = 0;
  } else if (changeMacFolder(path)) {
    listMacPane();
  } else {
    showError("", 1);
    // A link that failed on the way is probed again, not listed through.
    if (resultCode != ERR_COMMUNICATION || followLinkState()) listMacPane();
  }
}

extern const PaneSide macSide = {
    .needsLink = 1,
    .hasTable = hasTable,
    .entryName = entryName,
    .entryIsFolder = entryIsFolder,
    .entryTag = entryTag,
    .entrySize = entrySize,
    .entryStamp = entryStamp,
    .formatRow = formatRow,
    .takeEntry = takeEntry,
    .wildDefault = "*",
    .preparePattern = prepareMacPattern,
    .matchPattern = matchMacPattern,
    .targetName = targetName,
    .folderWord = folderWord,
    .eraseItem = eraseItem,
    .renameField = MAC_NAME_FIELD,
    .renameItem = renameItem,
    .transferSide = 0,
    .crEndsLine = 1,
    .logDefault = logDefault,
    .logPath = logPath,
    .logOnto = logOnto,
    .relist = relist,
    .treeBar = macTreeBar,
    .treeTitle = "LOCAL FOLDER TREE OF ",
    .rereadQuestion = "Ok to read current volume?",
    .changeQuestion = "Change to volume?",
    .makePrompt = "Make new folder: ",
    .folderNoun = "folder",
    .answerLength = VOLUME_ANSWER,
    .separator = ':',
    .folderFinal = 1,
    .rootPathBare = 1,
    .startTree = startTree,
    .logInTree = logInTree,
    .changeRoot = changeRoot,
    .takeNewLoggedPath = takeNewLoggedPath,
    .changeKeepsLog = 1,
    .fitsRequest = fitsRequest,
    .typedFolderName = typedFolderName,
    .makeFolder = makeMacFolder,
    .removeFolder = removeFolder,
    .firstSubfolder = firstSubfolder,
    .nextSubfolder = nextMacFolder,
    .mayDescend = mayDescend,
    .leaveTree = leaveTree,
};
