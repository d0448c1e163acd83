// The Tree command: drawing the grid, its keys, and Log, Reread, Change,
// Make and Erase.
#include "files/tree.h"

#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "files/paneside.h"
#include "screen/commandbar.h"
#include "screen/help.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

namespace {

constexpr uint8_t MARK_UP = 30;
constexpr uint8_t MARK_DOWN = 31;
constexpr uint8_t MARK_LEFT = 17;
constexpr uint8_t MARK_RIGHT = 16;
constexpr int NAME_SHOWN = 12;
constexpr const char* OUT_OF_MEMORY = "Not enough memory for the whole tree";

CommandBar treeBar() { return treeSide->treeBar; }
uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }

int samePlace(TreePlace a, TreePlace b) { return a.row == b.row && a.column == b.column; }
int cellCount(int row) { return treeLines[row].cellCount; }
// The six columns start at 1, 14, 27, 40, 53 and 66 and end at 78, which leaves screen columns 0
// and 79 free for the left and right marks.
int screenColumn(int column) { return (column - treeLeft) * TREE_COLUMN_WIDTH + 1; }
// These connectors join the row above. Tested on the first row shown, they tell which lines come
// in from above the window; tested on the first row below it, which lines leave at the bottom.
int isContinuedAbove(uint8_t c) { return c == TREE_MIDDLE || c == TREE_LAST || c == TREE_THROUGH; }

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
  // These two connectors join a parent one column to the left, on the same row, which is outside
  // the window here.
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
    // A cell to the right of a named one is its first child, so the gap is filled with a line: a
    // two-letter name takes 3 positions with its connector and gets 10 more. The last cell of the
    // row has no child and gets none.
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
  // Rows too short to have this column count as unnamed, so they are skipped. Leaving the top
  // gives row -1, the root line, whose column is always 0.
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

// Only a first child has its parent's cell beside it on the same row. From a later sibling the
// left key climbs the column, and reaches the parent once it stands on the first child.
void moveLeft() {
  TreePlace s = treeSelection;
  if (s.row >= 0 && s.column > 0 && treeCellNamed(s.row, s.column - 1)) {
    treeSelection.column--;
  } else {
    moveUp();
  }
}

// The first child shares its parent's row, so a further cell means there is a child to enter. The
// root line has no cells and goes down to the first row instead.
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
  // With 50 rows the last is 49 and treeTop becomes 30, so rows 31 to 49 are shown with one blank
  // row under them. A short tree gives a negative value, held at -1 so that the root line shows.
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
  if (treeOutOfMemory) treeMessage(OUT_OF_MEMORY);
}

// A path the pane cannot keep whole (macPath, pcDirectory: 255 characters)
// is refused before anything is sent or entered: cut, it would name
// another directory or folder.
int fitsPane(const char* path, int fits) {
  return fits && std::strlen(path) <= static_cast<size_t>(PATH_BYTES - 1);
}

// The same for a path the partner is sent in a request frame.
int fitsFrame(const char* path, int fits) { return fits && treeSide->fitsRequest(path); }

void logSelection() {
  char path[TREE_PATH_BYTES];
  int fits = fitsPane(path, selectionPath(path));
  if (!treeSide->logInTree(path, fits)) return;
  treeLogged = treeSelection;
}

void reread() {
  if (!askYesNo(treeSide->rereadQuestion)) return;
  rescan();
}

void changeRoot() {
  char answer[TREE_ANSWER_MAX + 1];
  showPrompt(treeSide->changeQuestion);
  if (!editLineEmpty(answer, treeSide->answerLength) || answer[0] == '\0') return;
  if (!treeSide->changeRoot(answer)) {
    treeMessage("Invalid drive");
    return;
  }
  treeSide->takeNewLoggedPath();
  rescan();
}

void showAfterEdit() {
  adjustTreeWindow();
  drawTree();
  if (treeOutOfMemory) treeMessage(OUT_OF_MEMORY);
}

// Builds the path of a new directory below the selection; 0 when it does
// not fit.
int newDirectoryPath(const char* name, char* path) {
  if (!selectionPath(path)) return 0;
  // A folder's path ends with the separator; a directory's takes one
  // before the name unless it ends with one (the root).
  char separatorText[2] = {treeSide->separator, '\0'};
  size_t length = std::strlen(path);
  const char* tail = treeSide->folderFinal ? separatorText : "";
  int separator =
      !treeSide->folderFinal && (length == 0 || path[length - 1] != treeSide->separator);
  if (length + separator + std::strlen(name) + std::strlen(tail) >= TREE_PATH_BYTES) return 0;
  if (separator) std::strcat(path, separatorText);
  std::strcat(path, name);
  std::strcat(path, tail);
  return 1;
}

}  // namespace

// First brings the selection onto an existing cell, then shifts the window by the least that shows
// it. Grid rows treeTop + 1 to treeTop + 20 are visible, so with treeTop 0 a selection on row 21
// moves treeTop to 1.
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
    // The root line is at or above treeTop even when the window is already at its top, so only a
    // real change counts as a move; otherwise each key pressed there would redraw the tree.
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
  putString(treeSide->treeTitle);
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
  char name[TREE_ANSWER_MAX + 1];
  treeMessage(treeSide->makePrompt);
  if (!editLineEmpty(name, treeSide->answerLength) || name[0] == '\0') return;
  treeSide->typedFolderName(name);
  char path[TREE_PATH_BYTES];
  if (!fitsFrame(path, newDirectoryPath(name, path))) {
    treeMessage(errorMessages[ERR_TOO_LONG]);
    return;
  }
  int made = treeSide->makeFolder(path);
  if (!made) {
    char text[TREE_PATH_BYTES];
    std::snprintf(text, sizeof text, "Can not create %s %s", treeSide->folderNoun, name);
    treeMessage(text);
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
    treeMessage("Can't erase default subdirectory");
    return;
  }
  char text[TREE_PATH_BYTES + 32];
  const char* name =
      treeSelection.row < 0 ? treeRoot : treeCellName(treeSelection.row, treeSelection.column);
  std::snprintf(text, sizeof text, "Can't erase subdirectory %s", name);
  if (treeSelection.row < 0) {  // the root cannot leave the grid
    treeMessage(text);
    return;
  }
  char path[TREE_PATH_BYTES];
  if (!fitsFrame(path, selectionPath(path))) {
    treeMessage(errorMessages[ERR_TOO_LONG]);
    return;
  }
  if (!askYesNo("Ok to erase? ")) return;
  if (!treeSide->removeFolder(path)) {
    treeMessage(text);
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
    // Drawn after the logged name, so the bar wins when both are the same cell.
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
    // Enter runs the letter under the bar's cursor. A typed command letter has already moved the
    // cursor there, so Enter afterwards repeats that command.
    if (key == KEY_ENTER) key = commandLetter;
    int moved = 0;
    switch (key) {
      case KEY_UP: moveUp(); break;
      case KEY_DOWN: moveDown(); break;
      case KEY_LEFT: moveLeft(); break;
      case KEY_RIGHT: moveRight(); break;
      case KEY_HOME:
        toRootLine();
        // toRootLine and moveEnd set the window themselves, so adjustTreeWindow may find nothing
        // to change; the flag forces the redraw.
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
  const char* separator = std::strchr(loggedPath, treeSide->separator);
  size_t length = separator ? static_cast<size_t>(separator - loggedPath) : std::strlen(loggedPath);
  if (length >= TREE_ROOT_BYTES) length = TREE_ROOT_BYTES - 1;
  std::memcpy(treeRoot, loggedPath, length);
  treeRoot[length] = '\0';
}

// The kept grid serves a logged path below its root, and, where the root's
// own path has no separator after it (a Macintosh volume), the root itself.
int keptTreeFits() {
  size_t length = std::strlen(treeRoot);
  if (length == 0 || std::strncmp(loggedPath, treeRoot, length) != 0) return 0;
  return loggedPath[length] == treeSide->separator ||
         (treeSide->rootPathBare && loggedPath[length] == '\0');
}

}  // namespace

void treeCommand() {
  const PaneSide* side = paneSide(activePane);
  if (!side->startTree()) return;
  treeSide = side;
  if (!keptTreeFits()) {
    takeRootOfLoggedPath();
    buildTree();
    if (treeAbort) {
      treeSide->leaveTree();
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
  if (treeOutOfMemory) treeMessage(OUT_OF_MEMORY);
  treeKeys();
  treeSide->leaveTree();
}
