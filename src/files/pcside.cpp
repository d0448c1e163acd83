// The PC side of the panes: entries of pcEntries.
#include "core/state.h"
#include "files/paneside.h"
#include "files/rowformat.h"

namespace {

int hasTable() { return pcEntries != nullptr; }
const char *entryName(int index) { return pcEntries[index].name; }
int entryIsFolder(int index) { return pcEntries[index].attr == ATTR_DIRECTORY; }
uint16_t *entryTag(int index) { return &pcEntries[index].tagged; }
uint32_t entrySize(int index) { return pcEntries[index].size; }

void entryStamp(int index, uint16_t *date, uint16_t *time) {
  *date = pcEntries[index].date;
  *time = pcEntries[index].time;
}

void formatRow(int index, char *row) { formatPcRow(&pcEntries[index], row); }
void takeEntry(int index) { currentPcEntry = &pcEntries[index]; }

}  // namespace

extern const PaneSide pcSide = {
    .needsLink = 0,
    .hasTable = hasTable,
    .entryName = entryName,
    .entryIsFolder = entryIsFolder,
    .entryTag = entryTag,
    .entrySize = entrySize,
    .entryStamp = entryStamp,
    .formatRow = formatRow,
    .takeEntry = takeEntry,
};
