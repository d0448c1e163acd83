// Loading the two entry tables: the PC directory from DOS, the Macintosh
// folder from the partner; changing the PC directory; free space.
#pragma once

#include <cstdint>

#include "core/entries.h"
#include "core/state.h"
#include "platform/dosfs.h"

// Selects the drive and directory the path names ("B:", "B:\DOS", "SUB",
// "\"); the path is upper-cased in place. A host path ("/home/ann/Letters",
// "Old Notes/1988": "/" but neither "\" nor a drive) keeps its case; an
// absolute one selects the drive that holds it. An empty path succeeds at once.
// The drive's disk is read even for a drive given alone. A drive letter
// outside A-G, a drive that cannot be selected, a critical error or a
// directory DOS cannot enter: resultCode 14; one whose path would not fit
// pcDirectory: 27. Shown with showError (waiting for a key), returns 0; the
// previous drive and directory are current again.
int changePcDirectory(char *path);

// Room for the DOS current directory in pcDirectory, after "X:\".
constexpr int PC_DIRECTORY_ROOM = PATH_BYTES - 3;
// pcDirectory <- the current drive and directory in DOS form ("C:\WORK").
// 0 when the directory does not fit (pcDirectory then shows the root).
int readPcDirectory();

// Free bytes from DOS's free-space figures, multiplied without overflow
// (more than 32767 clusters included) and kept within 32 bits.
uint32_t freeSpaceBytes(uint16_t sectorsPerCluster, uint16_t bytesPerSector, uint16_t freeClusters);

// The free bytes of a DOS free-space answer: the product of its words, or,
// when the free clusters stand at their ceiling 65535 (the words can say no
// more), the host's full count. Both kept within 32 bits (FFFFFFFFh: at
// least that much).
uint32_t pcFreeFigure(const DosFreeSpace *space);
// pcFreeFigure in kilobytes, where the figure stands at its ceiling from the
// host's full count; at most 99,999,999 (the eight digits of the field).
uint32_t pcFreeKilobytesOf(const DosFreeSpace *space);
// pcFreeBytes <- pcFreeFigure and pcFreeKilobytes <- pcFreeKilobytesOf of
// the drive (0 = current, 1 = A, ...); both 0 for an invalid drive. Clears
// criticalErrorFlag afterwards.
void queryPcFreeSpace(int drive);

// changePcDirectory with the path, then loads pcEntries from the current
// directory (at most MAX_ENTRIES, directories . and .. included) and sorts
// it, counting the entries beyond them in paneLeftOut; resets paneTop,
// paneCount and paneSavedBar of the PC pane and barIndex, refreshes
// pcFreeBytes. Returns 0 when the change fails (table, counts and
// bar untouched) or when DOS finds no entry at all (table empty). A
// directory read that fails is reported with showError (waiting for a key):
// 14 when the directory has gone, 10 otherwise; the table then holds the
// entries read before the failure, and 0 is returned.
int listPcDirectory(char *path);

// Fills one Macintosh entry from the entry answer in answerFrame (name cut
// to 63 characters); the kind is the name's last character, except that at
// volume level a folder mark becomes a volume mark and inside a volume a
// final "!" marks a file. Returns 0 when the answer names no item, leaving
// the entry unchanged.
int takeMacEntry(int volumeLevel, MacEntry *entry);

// Loads macEntries from the partner's current folder, with ":" and "::"
// first inside a volume, and sorts it; resets the Macintosh pane state and
// barIndex; macPaneFolder becomes the folder listed. Every entry of the
// folder is asked for: those beyond a full table, and an item whose name,
// without a folder's final ":", is longer than 63 characters (it could not
// be named back), are counted in paneLeftOut. Returns 0 with the request's
// resultCode when queryCurrentFolder
// fails (table empty) or an entry request fails (the listing is cut short:
// the table holds what has arrived).
int listMacFolder();

constexpr int LEFT_OUT_TEXT_BYTES = 80;
// The closing line of a command that went over a pane that could not hold
// every entry: "N entries not listed (a pane holds 512), so not tried";
// empty when leftOut is 0. out holds size bytes.
void leftOutText(int32_t leftOut, char *out, int size);

// queryCurrentFolder (macPath, macFreeBytes) then queryPcFreeSpace for the
// current drive; used before a copy. Returns the result of the Macintosh query.
int refreshFreeSpace();
