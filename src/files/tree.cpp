// The Tree command: drawing the grid, its keys, and Log, Reread, Change,
// Make and Erase.
#include "files/tree.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "screen/commandbar.h"
#include "screen/help.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

namespace {

const char* const pcTreeBar[] = {"Help",     "Log",       "Change-drive", "Reread",
                                 "Make-dir", "Erase-dir", "Quit",         ""};
const char* const macTreeBar[] = {"Help",        "Log",          "Change-volume", "Reread",
                                  "Make-folder", "Erase-folder", "Quit",          ""};

constexpr uint8_t MARK_UP = 30;
constexpr uint8_t MARK_DOWN = 31;
constexpr uint8_t MARK_LEFT = 17;
constexpr uint8_t MARK_RIGHT = 16;
constexpr int NAME_SHOWN = 12;
constexpr int DRIVE_ANSWER = 12;
constexpr int VOLUME_ANSWER = 60;
constexpr const char* OUT_OF_MEMORY = "Not enough memory for the whole tree";

int onMacintosh() { return treeSeparator == ':'; }
CommandBar treeBar() { return onMacintosh() ? macTreeBar : pcTreeBar; }
uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }

int samePlace(TreePlace a, TreePlace b) { return a.row == b.row && a.column == b.column; }
int cellCount(int row) { return treeLines[row].cellCount; }
int screenColumn(int column) { return (column - treeLeft) * TREE_COLUMN_WIDTH + 1; }
int isContinuedAbove(uint8_t c) { return c == TREE_MIDDLE || c == TREE_LAST || c == TREE_THROUGH; }

void message(const char* text) {
  setAttr(lo());
  clearRow(23);
  gotoRowCol(23, 0);
  putString(text);
}

// The marks of the columns shown whose line goes on beyond the window.
void drawColumnMarks(int screenRow, int row, uint8_t mark) {
  for (int column = treeLeft; column < treeLeft + TREE_WINDOW_COLUMNS; column++) {
    if (!isContinuedAbove(treeConnector(row, column))) continue;
    gotoRowCol(screenRow, screenColumn(column));
    putChar(mark);
  }
}

void drawRow(int row, int screenRow) {
  uint8_t first = treeConnector(row, treeLeft);
  if (first == TREE_FIRST || first == TREE_ONLY) {
    gotoRowCol(screenRow, 0);
    putChar(MARK_LEFT);
  }
  int last = cellCount(row) - 1;
  for (int column = treeLeft; column <= last && column < treeLeft + TREE_WINDOW_COLUMNS; column++) {
    gotoRowCol(screenRow, screenColumn(column));
    const char* text = treeLines[row].cells[column].text;
    int length = 0;
    for (; text[length] != '\0' && length < TREE_COLUMN_WIDTH; length++)
      putChar(static_cast<uint8_t>(text[length]));
    if (treeCellNamed(row, column) && column < last) {
      for (; length < TREE_COLUMN_WIDTH; length++) putChar(TREE_ONLY);
    }
  }
  if (cellCount(row) > treeLeft + TREE_WINDOW_COLUMNS) {
    gotoRowCol(screenRow, 79);
    putChar(MARK_RIGHT);
  }
}

// The name of the cell at place in attr, when the window shows it.
void drawName(TreePlace place, uint8_t attr) {
  setAttr(attr);
  if (place.row < -1) return;  // the logged folder is on another volume
  if (place.row < 0) {
    if (treeTop != -1 || treeLeft != 0) return;
    gotoRowCol(1, 1);
    putString(treeRoot);
    return;
  }
  if (place.row <= treeTop || place.row > treeTop + TREE_WINDOW_ROWS) return;
  if (place.column < treeLeft || place.column >= treeLeft + TREE_WINDOW_COLUMNS) return;
  gotoRowCol(place.row - treeTop + 1, screenColumn(place.column) + 1);
  const char* name = treeCellName(place.row, place.column);
  for (int k = 0; name[k] != '\0' && k < NAME_SHOWN; k++) putChar(static_cast<uint8_t>(name[k]));
}

void toRootLine() {
  treeSelection = {-1, 0};
  treeTop = -1;
  treeLeft = 0;
}

// Up: the nearest named cell above in the column, else the root line.
void moveUp() {
  if (treeSelection.row < 0) return;
  int row = treeSelection.row - 1;
  while (row >= 0 && !treeCellNamed(row, treeSelection.column)) row--;
  treeSelection.row = row;
  if (row < 0) treeSelection.column = 0;
}

// Down: the nearest named cell below in the column, else nothing.
void moveDown() {
  for (int row = treeSelection.row + 1; row < treeLineCount; row++) {
    if (treeCellNamed(row, treeSelection.column)) {
      treeSelection.row = row;
      return;
    }
  }
}

void moveLeft() {
  TreePlace s = treeSelection;
  if (s.row >= 0 && s.column > 0 && treeCellNamed(s.row, s.column - 1)) {
    treeSelection.column--;
  } else {
    moveUp();
  }
}

void moveRight() {
  TreePlace s = treeSelection;
  if (s.row >= 0 && cellCount(s.row) > s.column + 1) {
    treeSelection.column++;
  } else {
    moveDown();
  }
}

void moveEnd() {
  if (treeLineCount == 0) {
    toRootLine();
    return;
  }
  int row = treeLineCount - 1;
  treeSelection = {row, cellCount(row) - 1};
  if (treeSelection.column >= treeLeft + TREE_WINDOW_COLUMNS) treeLeft = treeSelection.column;
  treeTop = row - (TREE_WINDOW_ROWS - 1);
  if (treeTop < -1) treeTop = -1;
}

// The tree of a new root (a drive or volume the user changed to, or the
// same one again), drawn from the root line.
void rescan() {
  buildTree();
  locateLogged();
  toRootLine();
  drawTree();
  if (treeOutOfMemory) message(OUT_OF_MEMORY);
}

// A path the pane cannot keep whole (macPath, pcDirectory: 255 characters)
// is refused before anything is sent or entered: cut, it would name
// another directory or folder.
int fitsPane(const char* path, int fits) {
  return fits && std::strlen(path) <= static_cast<size_t>(PATH_BYTES - 1);
}

// The same for a path the partner is sent in a request frame.
int fitsFrame(const char* path, int fits) {
  return fits && (!onMacintosh() || std::strlen(path) <= static_cast<size_t>(ITEM_NAME_MAX));
}

void logSelection() {
  char path[TREE_PATH_BYTES];
  int fits = fitsPane(path, selectionPath(path));
  if (onMacintosh()) {
    if (!fits || !changeMacFolder(path)) {
      if (!fits) resultCode = ERR_TOO_LONG;
      showError("", 1);
      return;
    }
    std::strcpy(loggedPath, macPath);
    size_t length = std::strlen(loggedPath);
    if (length > 0) loggedPath[length - 1] = '\0';
  } else {
    if (!fits || !dosChangeDir(path)) {
      message(errorMessages[fits ? ERR_NO_DIRECTORY : ERR_TOO_LONG]);
      return;
    }
    std::strcpy(loggedPath, path);
  }
  treeLogged = treeSelection;
}

void reread() {
  if (!askYesNo(onMacintosh() ? "Ok to read current volume?" : "Ok to read current drive?")) return;
  rescan();
}

// The logged directory after a change of drive: where the pane will be
// when the command ends. A change of volume logs nothing: the pane goes
// back to the folder last logged.
void takeNewLoggedPath() {
  if (onMacintosh()) return;
  loggedPath[0] = treeRoot[0];
  loggedPath[1] = ':';
  loggedPath[2] = '\\';
  if (!dosGetCurrentDir(0, loggedPath + 3, TREE_PATH_BYTES - 3)) loggedPath[3] = '\0';
}

int changePcDrive(const char* answer) {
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

int changeMacVolume(const char* answer) {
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

void changeRoot() {
  char answer[VOLUME_ANSWER + 1];
  showPrompt(onMacintosh() ? "Change to volume?" : "Change to drive?");
  if (!editLineEmpty(answer, onMacintosh() ? VOLUME_ANSWER : DRIVE_ANSWER) || answer[0] == '\0') {
    return;
  }
  int valid = onMacintosh() ? changeMacVolume(answer) : changePcDrive(answer);
  if (!valid) {
    message("Invalid drive");
    return;
  }
  takeNewLoggedPath();
  rescan();
}

void showAfterEdit() {
  adjustTreeWindow();
  drawTree();
  if (treeOutOfMemory) message(OUT_OF_MEMORY);
}

// Builds the path of a new directory below the selection; 0 when it does
// not fit.
int newDirectoryPath(const char* name, char* path) {
  if (!selectionPath(path)) return 0;
  size_t length = std::strlen(path);
  const char* tail = onMacintosh() ? ":" : "";
  int separator = !onMacintosh() && (length == 0 || path[length - 1] != '\\');
  if (length + separator + std::strlen(name) + std::strlen(tail) >= TREE_PATH_BYTES) return 0;
  if (separator) std::strcat(path, "\\");
  std::strcat(path, name);
  std::strcat(path, tail);
  return 1;
}

}  // namespace

int adjustTreeWindow() {
  int moved = 0;
  TreePlace& s = treeSelection;
  if (s.row < 0) s.column = 0;
  if (s.row >= 0 && s.column >= cellCount(s.row)) s.column = cellCount(s.row) - 1;
  if (s.column < treeLeft) {
    treeLeft = s.column;
    moved = 1;
  }
  while (s.column >= treeLeft + TREE_WINDOW_COLUMNS) {
    treeLeft++;
    moved = 1;
  }
  if (s.row > treeTop + TREE_WINDOW_ROWS) {
    treeTop = s.row - TREE_WINDOW_ROWS;
    moved = 1;
  }
  if (s.row <= treeTop) {
    int top = s.row - 1 < -1 ? -1 : s.row - 1;
    if (top != treeTop) moved = 1;
    treeTop = top;
  }
  return moved;
}

void drawTree() {
  setAttr(lo());
  for (int row = 0; row < 24; row++) clearRow(row);
  setAttr(static_cast<uint8_t>(settings.hiLightAttr));
  gotoRowCol(0, 15);
  putString(onMacintosh() ? "LOCAL FOLDER TREE OF " : "LOCAL DIRECTORY TREE OF ");
  putString(treeRoot);
  setAttr(lo());
  if (treeTop == -1 && treeLeft == 0) {
    gotoRowCol(1, 1);
    putString(treeRoot);
  } else if (treeTop + 1 < treeLineCount) {
    drawColumnMarks(1, treeTop + 1, MARK_UP);
  }
  int row = treeTop + 1;
  for (int shown = 0; shown < TREE_WINDOW_ROWS && row < treeLineCount; shown++, row++) {
    drawRow(row, shown + 2);
  }
  if (row == treeTop + 1 + TREE_WINDOW_ROWS && row < treeLineCount)
    drawColumnMarks(22, row, MARK_DOWN);
}

void makeDirectory() {
  char name[VOLUME_ANSWER + 1];
  message(onMacintosh() ? "Make new folder: " : "Make new directory: ");
  if (!editLineEmpty(name, onMacintosh() ? VOLUME_ANSWER : DRIVE_ANSWER) || name[0] == '\0') return;
  if (!onMacintosh()) {
    for (char* p = name; *p; p++) {
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
  }
  char path[TREE_PATH_BYTES];
  if (!fitsFrame(path, newDirectoryPath(name, path))) {
    message(errorMessages[ERR_TOO_LONG]);
    return;
  }
  int made = onMacintosh() ? makeMacFolder(path) : dosMakeDir(path);
  if (!made) {
    char text[TREE_PATH_BYTES];
    std::snprintf(text, sizeof text, "Can not create %s %s",
                  onMacintosh() ? "folder" : "subdirectory", name);
    message(text);
    return;
  }
  TreePlace child;
  if (!treeAppendChild(treeSelection, name, &child, &treeLogged)) {
    treeOutOfMemory = 1;
    showAfterEdit();
    return;
  }
  treeSelection = child;
  if (child.column >= treeLeft + TREE_WINDOW_COLUMNS)
    treeLeft = child.column - (TREE_WINDOW_COLUMNS - 1);
  if (child.row > treeTop + TREE_WINDOW_ROWS) treeTop = child.row - TREE_WINDOW_ROWS;
  drawTree();
}

void eraseDirectory() {
  if (samePlace(treeSelection, treeLogged)) {
    message("Can't erase default subdirectory");
    return;
  }
  char text[TREE_PATH_BYTES + 32];
  const char* name =
      treeSelection.row < 0 ? treeRoot : treeCellName(treeSelection.row, treeSelection.column);
  std::snprintf(text, sizeof text, "Can't erase subdirectory %s", name);
  if (treeSelection.row < 0) {  // the root cannot leave the grid
    message(text);
    return;
  }
  char path[TREE_PATH_BYTES];
  if (!fitsFrame(path, selectionPath(path))) {
    message(errorMessages[ERR_TOO_LONG]);
    return;
  }
  if (!askYesNo("Ok to erase? ")) return;
  int erased = onMacintosh() ? queryCurrentFolder() && selectMacName(path, 0, 0) &&
                                   macNameExists() && deleteMacItem()
                             : dosRemoveDir(path);
  if (!erased) {
    message(text);
    return;
  }
  treeRemove(treeSelection, &treeSelection, &treeLogged);
  showAfterEdit();
}

namespace {

// The command's key loop; returns when the user leaves.
void treeKeys() {
  CommandBar bar = treeBar();
  for (;;) {
    drawName(treeLogged, static_cast<uint8_t>(settings.hiLightAttr));
    drawName(treeSelection, static_cast<uint8_t>(settings.barAttr));
    KeyCode key = getCommandKey(0);
    drawName(treeLogged, lo());
    drawName(treeSelection, lo());
    if (isCommandLetter(bar, key)) {
      commandLetter = static_cast<uint8_t>(key);
      drawCommandBar(bar);
    }
    setAttr(lo());
    clearRow(23);
    if (key == KEY_ENTER) key = commandLetter;
    int moved = 0;
    switch (key) {
      case KEY_UP: moveUp(); break;
      case KEY_DOWN: moveDown(); break;
      case KEY_LEFT: moveLeft(); break;
      case KEY_RIGHT: moveRight(); break;
      case KEY_HOME:
        toRootLine();
        moved = 1;
        break;
      case KEY_END:
        moveEnd();
        moved = 1;
        break;
      case KEY_SPACE:
        stepCommandCursor(bar, 1);
        drawCommandBar(bar);
        break;
      case KEY_F1:
      case 'H':
        showTreeHelp();
        clearScreen();
        drawTree();
        drawCommandBar(bar);
        break;
      case 'L': logSelection(); break;
      case 'C': changeRoot(); break;
      case 'R': reread(); break;
      case 'M': makeDirectory(); break;
      case 'E': eraseDirectory(); break;
      case KEY_ESC:
      case 'Q': return;
      default: break;
    }
    if (adjustTreeWindow() || moved) drawTree();
  }
}

// The root of loggedPath: the part before its first separator.
void takeRootOfLoggedPath() {
  const char* separator = std::strchr(loggedPath, treeSeparator);
  size_t length = separator ? static_cast<size_t>(separator - loggedPath) : std::strlen(loggedPath);
  if (length >= TREE_ROOT_BYTES) length = TREE_ROOT_BYTES - 1;
  std::memcpy(treeRoot, loggedPath, length);
  treeRoot[length] = '\0';
}

// The kept grid serves a logged path below its root, and on the Macintosh
// also the volume itself (whose path has no separator after the root).
int keptTreeFits() {
  size_t length = std::strlen(treeRoot);
  if (length == 0 || std::strncmp(loggedPath, treeRoot, length) != 0) return 0;
  return loggedPath[length] == treeSeparator ||
         (treeSeparator == ':' && loggedPath[length] == '\0');
}

void backToLoggedFolder() {
  if (!onMacintosh()) return;
  char folder[TREE_PATH_BYTES + 1];
  std::snprintf(folder, sizeof folder, "%s:", loggedPath);
  changeMacFolder(folder);
}

}  // namespace

void treeCommand() {
  int mac = activePane == MAC_PANE;
  if (mac && macPath[0] == '\0') return;  // no volume entered
  if (mac && macPathCut) {                // no path to come back to
    resultCode = ERR_TOO_LONG;
    showError("", 1);
    return;
  }
  treeSeparator = mac ? ':' : '\\';
  std::strcpy(loggedPath, mac ? macPath : pcDirectory);
  if (mac) loggedPath[std::strlen(loggedPath) - 1] = '\0';
  if (!keptTreeFits()) {
    takeRootOfLoggedPath();
    buildTree();
    if (treeAbort) {
      backToLoggedFolder();
      treeRoot[0] = '\0';
      freeTreeGrid();
      return;
    }
  }
  locateLogged();
  toRootLine();
  clearScreen();
  commandLetter = 'H';
  drawCommandBar(treeBar());
  drawTree();
  if (treeOutOfMemory) message(OUT_OF_MEMORY);
  treeKeys();
  backToLoggedFolder();
}
