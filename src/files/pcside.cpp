// The PC side of the panes: the entries of pcEntries, the DOS name rules,
// listing and logging DOS directories, Erase and Rename through DOS, and
// the Tree of a drive.
#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/names.h"
#include "files/paneside.h"
#include "files/patterns.h"
#include "files/rowformat.h"
#include "files/sorting.h"
#include "files/treestate.h"
#include "platform/dosfs.h"
#include "screen/keyinput.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"

namespace {

// A long name can be typed whole and the DOS name rule cuts it to 8.3
// (verylongname.text gives VERYLONG.TEX); 54 characters is what the message
// line holds after the longest PC prompt.
constexpr int PC_NAME_FIELD = 54;
constexpr int DRIVE_ANSWER = 12;
static_assert(PC_NAME_FIELD <= RENAME_FIELD_MAX && DRIVE_ANSWER <= TREE_ANSWER_MAX);

const char *const pcTreeBar[] = {"Help",     "Log",       "Change-drive", "Reread",
                                 "Make-dir", "Erase-dir", "Quit",         ""};

DosFindRecord findRecord;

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
void targetName(char *name) { toTargetName(name, 1); }
const char *folderWord() { return " subdirectory "; }

int eraseItem(const char *name, int isDirectory) {
  if (pollKey() == KEY_ESC) {
    resultCode = ERR_ERASE_ABORTED;
    return 0;
  }
  if (isDirectory) {
    if (!dosRemoveDir(name)) resultCode = ERR_NOT_EMPTY;
  } else if (!dosDelete(name)) {
    resultCode = ERR_READ_ONLY;
  }
  return resultCode == RESULT_OK;
}

int renameItem(const char *oldName, const char *newName) {
  if (!dosRename(oldName, newName)) {
    resultCode = ERR_RENAME;
    return 0;
  }
  // A drive prefix names the drive, not the file: the entry keeps the name.
  const char *bare = newName[0] != 0 && newName[1] == ':' ? newName + 2 : newName;
  PcEntry *entry = &pcEntries[barIndex];
  // A DOS name made by the name rules fits the entry; cut what would not.
  size_t length = std::strlen(bare);
  if (length >= sizeof entry->name) length = sizeof entry->name - 1;
  std::memcpy(entry->name, bare, length);
  entry->name[length] = '\0';
  resortPanes();
  return 1;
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

void logDefault(int index, char *answer) {
  const PcEntry *entry = &pcEntries[index];
  if (entry->attr == ATTR_DIRECTORY) std::strcpy(answer, entry->name);
}

// "." stands for the root of the drive.
int logPath(char *answer, char *path) {
  if (std::strcmp(answer, ".") == 0) std::strcpy(answer, "\\");
  std::snprintf(path, PATH_BYTES, "%s", answer);
  return 1;
}

int relist() {
  char here[1] = "";
  enterPcDirectory(here);
  return 1;
}

int startTree() {
  std::strcpy(loggedPath, pcDirectory);
  return 1;
}

int logInTree(const char *path, int fits) {
  if (!fits || !dosChangeDir(path)) {
    treeMessage(errorMessages[fits ? ERR_NO_DIRECTORY : ERR_TOO_LONG]);
    return 0;
  }
  std::strcpy(loggedPath, path);
  return 1;
}

int changeRoot(const char *answer) {
  size_t length = std::strlen(answer);
  char letter = answer[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || length > 2 || (length == 2 && answer[1] != ':')) return 0;
  int drive = letter - 'A';
  if (drive >= dosDriveCount() || !dosSelectDrive(drive)) return 0;
  treeRoot[0] = letter;
  treeRoot[1] = ':';
  treeRoot[2] = '\0';
  return 1;
}

// The logged directory after a change of drive: where the pane will be
// when the command ends.
void takeNewLoggedPath() {
  loggedPath[0] = treeRoot[0];
  loggedPath[1] = ':';
  loggedPath[2] = '\\';
  if (!dosGetCurrentDir(0, loggedPath + 3, TREE_PATH_BYTES - 3)) loggedPath[3] = '\0';
}

int fitsRequest(const char *) { return 1; }

void typedFolderName(char *name) {
  for (char *p = name; *p; p++) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

int isSubdirectory(const DosFindRecord *record) { return (record->attr & DOS_ATTR_DIRECTORY) != 0; }

int firstSubfolder(const char *path, char *name) {
  char pattern[TREE_PATH_BYTES];
  if (std::snprintf(pattern, sizeof pattern, "%s\\*.*", path) >= TREE_PATH_BYTES) return 0;
  if (!dosFindFirst(pattern, DOS_ATTR_DIRECTORY, &findRecord)) return 0;
  if (isSubdirectory(&findRecord) && findRecord.name[0] != '.') {
    std::strcpy(name, findRecord.name);
    return 1;
  }
  while (dosFindNext(&findRecord)) {
    if (!isSubdirectory(&findRecord) || findRecord.name[0] == '.') continue;
    std::strcpy(name, findRecord.name);
    return 1;
  }
  return 0;
}

int nextSubfolder(char *name) {
  while (dosFindNext(&findRecord)) {
    if (!isSubdirectory(&findRecord)) continue;
    std::strcpy(name, findRecord.name);
    return 1;
  }
  return 0;
}

// A directory is entered only when it is one of its own on the drive's
// file system: a symbolic link (LOOP\UP -> ..) would make the scan run
// without end, and /proc or /sys are no directories of the user's. Such a
// directory stays in the grid without children.
int mayDescend(const char *path) { return dosScanMayEnter(path); }

void leaveTree() {}

}  // namespace

void enterPcDirectory(char *path) {
  listPcDirectory(path);
  followPcDirectory();
  drawStatusLines();
}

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
    .wildDefault = "*.*",
    .preparePattern = preparePcPattern,
    .matchPattern = matchPcPattern,
    .targetName = targetName,
    .folderWord = folderWord,
    .eraseItem = eraseItem,
    .renameField = PC_NAME_FIELD,
    .renameItem = renameItem,
    .transferSide = 1,
    .crEndsLine = 0,
    .logDefault = logDefault,
    .logPath = logPath,
    .logOnto = enterPcDirectory,
    .relist = relist,
    .treeBar = pcTreeBar,
    .treeTitle = "LOCAL DIRECTORY TREE OF ",
    .rereadQuestion = "Ok to read current drive?",
    .changeQuestion = "Change to drive?",
    .makePrompt = "Make new directory: ",
    .folderNoun = "subdirectory",
    .answerLength = DRIVE_ANSWER,
    .separator = '\\',
    .folderFinal = 0,
    .rootPathBare = 0,
    .startTree = startTree,
    .logInTree = logInTree,
    .changeRoot = changeRoot,
    .takeNewLoggedPath = takeNewLoggedPath,
    .changeKeepsLog = 0,
    .fitsRequest = fitsRequest,
    .typedFolderName = typedFolderName,
    .makeFolder = dosMakeDir,
    .removeFolder = dosRemoveDir,
    .firstSubfolder = firstSubfolder,
    .nextSubfolder = nextSubfolder,
    .mayDescend = mayDescend,
    .leaveTree = leaveTree,
};
