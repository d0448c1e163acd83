// The entry tables of both panes: changing the PC directory, loading the PC
// table from DOS and the Macintosh table from the partner's entry answers.
#include "files/lists.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/sorting.h"
#include "link/packet.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "screen/criticalerror.h"
#include "screen/prompts.h"

namespace {

constexpr int NO_NAME_LENGTH = 19;      // an entry answer without a name
constexpr int MAX_MAC_NAME = 63;
constexpr uint8_t KIND_PLAIN_FILE = 0;  // any kind but a volume's or a folder's
constexpr uint8_t SEARCH_DIRECTORIES = DOS_ATTR_DIRECTORY;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A path that holds "/" but neither "\" nor a drive names host folders
// ("/home/ann/Letters", "Old Notes/1988"), whose names keep their case.
int isHostPath(const char *path) {
  return std::strchr(path, '/') != nullptr && std::strchr(path, '\\') == nullptr && path[1] != ':';
}

uint32_t bigEndian32(const uint8_t *p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint16_t bigEndian16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Reports error 14 on the message line, puts the drive that was current
// back and fails.
int directoryMissing(int previousDrive) {
  dosSelectDrive(previousDrive);
  resultCode = ERR_NO_DIRECTORY;
  showError("", 1);
  return 0;
}

void addSyntheticEntry(const char *name, uint8_t kind) {
  MacEntry *entry = &macEntries[paneCount[MAC_PANE]++];
  std::memset(entry, 0, sizeof *entry);
  std::strcpy(entry->name, name);
  entry->kind = kind;
}

// Adds the entry of the last entry answer; 0 when it has no name or the
// table is full.
int addAnsweredEntry(int volumeLevel) {
  if (paneCount[MAC_PANE] >= MAX_ENTRIES) return 0;
  if (!parseMacEntry(answerFrame.data, answerLength(), volumeLevel, &macEntries[paneCount[MAC_PANE]])) {
    return 0;
  }
  paneCount[MAC_PANE]++;
  return 1;
}

}  // namespace

int changePcDirectory(char *path) {
  if (path[0] == '\0') return 1;
  int previousDrive = dosCurrentDrive();
  char dosPath[PATH_BYTES];
  if (!isHostPath(path)) {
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
  if (rest[0] != '\0' && !dosChangeDir(rest)) {
    criticalErrorFlag = 0;
    return directoryMissing(previousDrive);
  }
  return 1;
}

uint32_t freeSpaceBytes(uint16_t sectorsPerCluster, uint16_t bytesPerSector,
                        uint16_t freeClusters) {
  uint64_t bytes = uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
  return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

void queryPcFreeSpace(int drive) {
  DosFreeSpace space;
  if (dosGetFreeSpace(drive, &space)) {
    pcFreeBytes = freeSpaceBytes(space.sectorsPerCluster, space.bytesPerSector, space.freeClusters);
  } else {
    pcFreeBytes = 0;
  }
  criticalErrorFlag = 0;
}

int listPcDirectory(char *path) {
  if (!changePcDirectory(path)) return 0;
  paneTop[PC_PANE] = paneCount[PC_PANE] = paneSavedBar[PC_PANE] = 0;
  barIndex = 0;
  queryPcFreeSpace(0);
  DosFindRecord found;
  if (!dosFindFirst("*.*", SEARCH_DIRECTORIES, &found)) return 0;
  do {
    PcEntry *entry = &pcEntries[paneCount[PC_PANE]++];
    std::memset(entry, 0, sizeof *entry);
    entry->size = found.size;
    entry->attr = found.attr;
    entry->time = found.time;
    entry->date = found.date;
    std::memcpy(entry->name, found.name, strnlen(found.name, sizeof entry->name - 1));
  } while (paneCount[PC_PANE] < MAX_ENTRIES && dosFindNext(&found));
  sortPcEntries();
  return 1;
}

int parseMacEntry(const uint8_t *data, int length, int volumeLevel, MacEntry *entry) {
  if (length <= NO_NAME_LENGTH) return 0;
  int nameLength = length - NO_NAME_LENGTH;
  if (nameLength > MAX_MAC_NAME) nameLength = MAX_MAC_NAME;
  std::memset(entry, 0, sizeof *entry);
  // The kind is the name's last character: at volume level a folder mark
  // makes a volume; inside a volume a name ending with "!" is a file.
  entry->kind = data[length - 1];
  if (volumeLevel && entry->kind == KIND_FOLDER) entry->kind = KIND_VOLUME;
  if (!volumeLevel && entry->kind == KIND_VOLUME) entry->kind = KIND_PLAIN_FILE;
  std::memcpy(entry->name, data + NO_NAME_LENGTH, nameLength);
  entry->name[nameLength] = '\0';
  entry->size = bigEndian32(data + 2);
  entry->date = bigEndian16(data + 14);
  entry->time = bigEndian16(data + 16);
  return 1;
}


int listMacFolder() {
  paneTop[MAC_PANE] = paneCount[MAC_PANE] = paneSavedBar[MAC_PANE] = 0;
  barIndex = 0;
  if (!queryCurrentFolder()) return 0;
  int volumeLevel = macPath[0] == '\0';
  if (!volumeLevel) {
    addSyntheticEntry(":", '!');
    addSyntheticEntry("::", ':');
  }
  if (!firstMacEntry() || !addAnsweredEntry(volumeLevel)) return 1;
  while (paneCount[MAC_PANE] < MAX_ENTRIES && nextMacEntry() && addAnsweredEntry(volumeLevel)) {
  }
  sortMacEntries();
  return 1;
}

int refreshFreeSpace() {
  int answered = queryCurrentFolder();
  queryPcFreeSpace(0);
  return answered;
}
