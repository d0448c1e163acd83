// Loading the two entry tables: the PC directory from DOS, the Macintosh
// folder from the partner; changing the PC directory; free space.
#pragma once

#include <cstdint>

#include "core/entries.h"

// Selects the drive and directory the path names ("B:", "B:\DOS", "SUB",
// "\"); the path is upper-cased in place. A host path ("/home/ann/Letters",
// "Old Notes/1988": "/" but neither "\" nor a drive) keeps its case; an
// absolute one selects the drive that holds it. An empty path succeeds at once.
// A drive letter outside A-G, a drive that cannot be selected, a critical
// error or a directory DOS cannot enter: resultCode 14, shown with showError
// (waiting for a key), returns 0 and the previous drive is selected again.
int changePcDirectory(char *path);

// Free bytes from DOS's free-space figures, multiplied without overflow
// (more than 32767 clusters included) and kept within 32 bits.
uint32_t freeSpaceBytes(uint16_t sectorsPerCluster, uint16_t bytesPerSector,
                        uint16_t freeClusters);

// pcFreeBytes <- free space of the drive (0 = current, 1 = A, ...); 0 for an
// invalid drive. Clears criticalErrorFlag afterwards.
void queryPcFreeSpace(int drive);

// changePcDirectory with the path, then loads pcEntries from the current
// directory (at most MAX_ENTRIES, directories . and .. included) and sorts
// it; resets paneTop, paneCount and paneSavedBar of the PC pane and barIndex,
// refreshes pcFreeBytes. Returns 0 when the change fails (table, counts and
// bar untouched) or when DOS finds no entry at all (table empty).
int listPcDirectory(char *path);

// Fills one Macintosh entry from the data of an entry answer (length bytes);
// the kind is the name's last character, except that at volume level a
// folder mark becomes a volume mark and inside a volume a final "!" marks
// a file. Returns 0 when the
// answer carries no name (19 bytes or fewer), leaving the entry unchanged.
int parseMacEntry(const uint8_t *data, int length, int volumeLevel, MacEntry *entry);

// Loads macEntries from the partner's current folder, with ":" and "::"
// first inside a volume, and sorts it; resets the Macintosh pane state and
// barIndex. Returns 0 (table empty) when queryCurrentFolder fails; a failing
// entry request ends the load with what has arrived.
int listMacFolder();

// queryCurrentFolder (macPath, macFreeBytes) then queryPcFreeSpace for the
// current drive; used before a copy. Returns the result of the Macintosh query.
int refreshFreeSpace();
