// The Macintosh side of the panes: the entries of macEntries, names kept as
// typed, and Erase and Rename through the partner.
#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "files/lists.h"
#include "files/paneside.h"
#include "files/patterns.h"
#include "files/rowformat.h"
#include "files/sorting.h"
#include "link/requests.h"

namespace {

constexpr int MAC_NAME_FIELD = 64;
// A full Macintosh path: macPath (255) and a name (63).
constexpr int MAC_FULL_PATH_BYTES = PATH_BYTES + MAC_NAME_BYTES;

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

}  // namespace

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
};
