// The Macintosh side of the panes: entries of macEntries.
#include "core/state.h"
#include "files/paneside.h"
#include "files/rowformat.h"

namespace {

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
};
