// The entry tables of both panes: changing the PC directory, loading the PC
// table from DOS and the Macintosh table from the partner's entry answers.
#include "files/lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/sorting.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "platform/dosnames.h"
#include "screen/criticalerror.h"
#include "screen/prompts.h"

namespace {

constexpr uint8_t KIND_PLAIN_FILE = 0;  // any kind but a volume's or a folder's
constexpr uint8_t SEARCH_DIRECTORIES = DOS_ATTR_DIRECTORY;
constexpr int RETURN_PATH_BYTES = 4 * PATH_BYTES;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Reports the error on the message line, puts the drive that was current
// back and fails.
int directoryRefused(int previousDrive, int16_t code) {
  dosSelectDrive(previousDrive);
  resultCode = code;
  showError("", 1);
  return 0;
}

int directoryMissing(int previousDrive) {
  return directoryRefused(previousDrive, ERR_NO_DIRECTORY);
}

// A directory read that failed (not one that found nothing): 14 when the
// directory has gone, else 10, shown on the message line; fails.
int directoryUnread() {
  resultCode = dosError == DOS_ERR_PATH_NOT_FOUND ? ERR_NO_DIRECTORY : ERR_FILE_READ;
  criticalErrorFlag = 0;
  showError("", 1);
  return 0;
}

void addSyntheticEntry(const char *name, uint8_t kind) {
  MacEntry *entry = &macEntries[paneCount[MAC_PANE]++];
  std::memset(entry, 0, sizeof *entry);
  std::strcpy(entry->name, name);
  entry->kind = kind;
}

// 1 when the answered name, without a folder's final ":", fits an entry:
// a name cut to fit would name another item (or none) when sent back.
int answeredNameFits() {
  int length = answerItemNameLength();
  if (answerItemLastChar() == KIND_FOLDER) length--;
  return length < static_cast<int>(sizeof(MacEntry::name));
}

// Adds the entry of the last entry answer; one that cannot be kept (its
// name too long, or the table full) is counted as left out. 0 when the
// answer names no item.
int addAnsweredEntry(int volumeLevel) {
  if (answerItemNameLength() == 0) return 0;
  if (paneCount[MAC_PANE] >= MAX_ENTRIES || !answeredNameFits()) {
    ++paneLeftOut[MAC_PANE];
    return 1;
  }
  if (!takeMacEntry(volumeLevel, &macEntries[paneCount[MAC_PANE]])) return 0;
  paneCount[MAC_PANE]++;
  return 1;
}

}  // namespace

int changePcDirectory(char *path) {
  if (path[0] == '\0') return 1;
  int previousDrive = dosCurrentDrive();
  char dosPath[PATH_BYTES];
  if (!dosIsHostPath(path)) {
    for (char *p = path; *p != '\0'; p++) *p = upper(*p);
  } else if (path[0] == '/') {
    // An absolute host path goes through the DOS path of the drive that
    // holds it, so that this drive becomes the current one.
    if (!dosDosPath(path, dosPath, sizeof dosPath)) return directoryMissing(previousDrive);
    path = dosPath;
  }
  const char *rest = path;
  if (path[1] == ':') {
    if (path[0] < 'A' || path[0] > 'G') return directoryMissing(previousDrive);
    if (!dosSelectDrive(path[0] - 'A')) return directoryMissing(previousDrive);
    rest = path + 2;
  }
  if (criticalErrorFlag) {
    criticalErrorFlag = 0;
    return directoryMissing(previousDrive);
  }
  // The directory to go back to (the root, should even that not fit).
  char back[RETURN_PATH_BYTES] = "\\";
  if (!dosGetCurrentDir(0, back + 1, sizeof back - 1)) back[1] = '\0';
  // Changing to "." reads the disk of a drive given alone, so that one that
  // is not ready fails here, with one critical error, before anything is
  // listed.
  if (!dosChangeDir(rest[0] != '\0' ? rest : ".")) {
    criticalErrorFlag = 0;
    return directoryMissing(previousDrive);
  }
  char shown[PC_DIRECTORY_ROOM];
  if (!dosGetCurrentDir(0, shown, sizeof shown)) {
    // Deeper than pcDirectory can show: refused, and back where it was.
    dosChangeDir(back);
    return directoryRefused(previousDrive, ERR_TOO_LONG);
  }
  return 1;
}

int readPcDirectory() {
  pcDirectory[0] = static_cast<char>('A' + dosCurrentDrive());
  pcDirectory[1] = ':';
  pcDirectory[2] = '\\';
  return dosGetCurrentDir(0, pcDirectory + 3, PC_DIRECTORY_ROOM);
}

uint32_t freeSpaceBytes(uint16_t sectorsPerCluster, uint16_t bytesPerSector,
                        uint16_t freeClusters) {
  uint64_t bytes = uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
  return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

uint32_t pcFreeFigure(const DosFreeSpace *space) {
  constexpr uint16_t CLUSTER_CEILING = 65535;
  if (space->freeClusters == CLUSTER_CEILING) {
    return space->freeBytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(space->freeBytes);
  }
  return freeSpaceBytes(space->sectorsPerCluster, space->bytesPerSector, space->freeClusters);
}

uint32_t pcFreeKilobytesOf(const DosFreeSpace *space) {
  constexpr uint64_t FIELD_CEILING = 99999999;
  uint32_t figure = pcFreeFigure(space);
  uint64_t bytes = figure == UINT32_MAX ? space->freeBytes : figure;
  return static_cast<uint32_t>(std::min<uint64_t>(bytes / 1024, FIELD_CEILING));
}

void queryPcFreeSpace(int drive) {
  DosFreeSpace space;
  if (dosGetFreeSpace(drive, &space)) {
    pcFreeBytes = pcFreeFigure(&space);
    pcFreeKilobytes = pcFreeKilobytesOf(&space);
  } else {
    pcFreeBytes = pcFreeKilobytes = 0;
  }
  criticalErrorFlag = 0;
}

int listPcDirectory(char *path) {
  if (!changePcDirectory(path)) return 0;
  paneTop[PC_PANE] = paneCount[PC_PANE] = paneSavedBar[PC_PANE] = 0;
  paneLeftOut[PC_PANE] = 0;
  barIndex = 0;
  queryPcFreeSpace(0);
  DosFindRecord found;
  if (!dosFindFirst("*.*", SEARCH_DIRECTORIES, &found)) {
    return dosError == DOS_ERR_FILE_NOT_FOUND ? 0 : directoryUnread();
  }
  int more = 1;
  do {
    PcEntry *entry = &pcEntries[paneCount[PC_PANE]++];
    std::memset(entry, 0, sizeof *entry);
    entry->size = found.size;
    entry->attr = found.attr;
    entry->time = found.time;
    entry->date = found.date;
    std::memcpy(entry->name, found.name, strnlen(found.name, sizeof entry->name - 1));
  } while (paneCount[PC_PANE] < MAX_ENTRIES && (more = dosFindNext(&found)));
  // The entries beyond a full table are counted, so that the pane can say
  // how many it leaves out.
  while (more && (more = dosFindNext(&found))) ++paneLeftOut[PC_PANE];
  sortPcEntries();
  if (!more && dosError != DOS_ERR_NO_MORE_FILES) return directoryUnread();
  return 1;
}

int takeMacEntry(int volumeLevel, MacEntry *entry) {
  if (answerItemNameLength() == 0) return 0;
  std::memset(entry, 0, sizeof *entry);
  // The kind is the name's last character: at volume level a folder mark
  // makes a volume; inside a volume a name ending with "!" is a file.
  entry->kind = answerItemLastChar();
  if (volumeLevel && entry->kind == KIND_FOLDER) entry->kind = KIND_VOLUME;
  if (!volumeLevel && entry->kind == KIND_VOLUME) entry->kind = KIND_PLAIN_FILE;
  answerItemName(entry->name, sizeof entry->name);
  entry->size = answerItemSize();
  entry->date = answerItemDate();
  entry->time = answerItemTime();
  return 1;
}

int listMacFolder() {
  paneTop[MAC_PANE] = paneCount[MAC_PANE] = paneSavedBar[MAC_PANE] = 0;
  paneLeftOut[MAC_PANE] = 0;
  barIndex = 0;
  if (!queryCurrentFolder()) return 0;
  std::strcpy(macPaneFolder, macPath);
  int volumeLevel = macPath[0] == '\0';
  if (!volumeLevel) {
    addSyntheticEntry(":", '!');
    addSyntheticEntry("::", ':');
  }
  // Every entry is asked for, those beyond a full table only to be counted.
  if (firstMacEntry() && addAnsweredEntry(volumeLevel)) {
    while (nextMacEntry() && addAnsweredEntry(volumeLevel)) {
    }
    sortMacEntries();
  }
  // An entry request that failed cut the listing short.
  return resultCode == RESULT_OK;
}

int refreshFreeSpace() {
  int answered = queryCurrentFolder();
  queryPcFreeSpace(0);
  return answered;
}

void leftOutText(int32_t leftOut, char *out, int size) {
  if (leftOut <= 0) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, static_cast<size_t>(size), "%ld %s not listed (a pane holds %d), so not tried",
                static_cast<long>(leftOut), leftOut == 1 ? "entry" : "entries", MAX_ENTRIES);
}
