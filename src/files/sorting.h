// The five sort orders of the two panes and the routines that apply them.
// Both panes use the order in the settings word sortBy.
#pragma once

#include "core/entries.h"

enum SortOrder {
  SORT_NAME = 0,  // directories (volumes, folders) first, then by name
  SORT_EXT = 1,   // PC: by extension; Macintosh: as SORT_NAME
  SORT_SIZE = 2,  // directories first, then by size
  SORT_DATE = 3,  // by date only, nothing grouped
  SORT_NONE = 4   // the load order stays
};

// Compares two PC entries under the order: negative, zero or positive.
// An entry is a directory only when its attribute byte is exactly 10h.
int comparePcEntries(const PcEntry *a, const PcEntry *b, int order);

// Compares two Macintosh entries under the order: negative, zero or positive.
int compareMacEntries(const MacEntry *a, const MacEntry *b, int order);

// Sorts count entries of a table in place (not stable). SORT_NONE and any
// unknown order leave the table as it is.
void sortPcTable(PcEntry *table, int count, int order);
void sortMacTable(MacEntry *table, int count, int order);

// Sort pcEntries / macEntries (paneCount entries) in place by sortBy.
void sortPcEntries();
void sortMacEntries();

// Re-sorts both panes, PC first (after the Options menu and a rename).
// Only the tables change; the caller redraws.
void resortPanes();
