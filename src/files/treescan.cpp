// Scanning a drive or volume into the tree grid, the path of the
// selection, and finding the logged directory in the grid.
#include <cstring>

#include "core/state.h"
#include "files/paneside.h"
#include "files/tree.h"
#include "screen/keyinput.h"
#include "screen/prompts.h"

namespace {

char scanPath[TREE_PATH_BYTES];

// Appends text to path (TREE_PATH_BYTES in all); 0 when it does not fit,
// path unchanged.
int appendPath(char* path, const char* text) {
  size_t used = std::strlen(path);
  size_t length = std::strlen(text);
  if (used + length >= TREE_PATH_BYTES) return 0;
  std::memcpy(path + used, text, length + 1);
  return 1;
}

int appendSeparator(char* path) {
  char separator[2] = {treeSide->separator, '\0'};
  return appendPath(path, separator);
}

// A request the user stopped with Esc, or a link that failed, ends the scan.
void noteScanFailure() {
  if (resultCode == ERR_COPY_ABORTED || resultCode == ERR_COMMUNICATION) treeAbort = 1;
}

// The scan path on the message line: its last 79 characters when longer.
void showScanPath(const char* path) {
  size_t length = std::strlen(path);
  showPrompt(length > 79 ? path + length - 79 : path);
}

// The path of the directory at place, built from its ancestors.
int placePath(TreePlace place, char* path, int folderFinal) {
  std::strcpy(path, treeRoot);
  int ok = 1;
  for (int column = 0; place.row >= 0 && column <= place.column; column++) {
    int row = place.row;
    while (row >= 0 && !treeCellNamed(row, column)) row--;
    ok = ok && appendSeparator(path) && appendPath(path, treeCellName(row, column));
  }
  if (place.row < 0 || folderFinal) ok = ok && appendSeparator(path);
  return ok;
}

// The first child of parent and its further children into the grid.
// Returns the number of children placed.
int listChildren(TreePlace parent, TreePlace* first) {
  char name[TREE_CELL_BYTES];
  TreePlace child;
  if (!findFirstSubdir(name)) return 0;
  if (!treeAddFirstChild(parent, name, &child)) {
    treeOutOfMemory = 1;
    return 0;
  }
  *first = child;
  int count = 1;
  while (findNextSubdir(name)) {
    if (!treeAddNextChild(child, name, &child)) {
      treeOutOfMemory = 1;
      break;
    }
    count++;
  }
  return count;
}

}  // namespace

int findFirstSubdir(char* name) {
  if (treeSide->firstSubfolder(scanPath, name)) return 1;
  noteScanFailure();
  return 0;
}

int findNextSubdir(char* name) {
  if (treeSide->nextSubfolder(name)) return 1;
  noteScanFailure();
  return 0;
}

void scanLevel(TreePlace parent, int* row) {
  TreePlace child;
  if (parent.row >= 0 && !placePath(parent, scanPath, 0)) return;  // too deep to name
  if (listChildren(parent, &child) == 0) return;
  for (;;) {
    // A folder whose path does not fit the path buffer is passed over.
    if (placePath(child, scanPath, 0)) {
      showScanPath(scanPath);
      if (pollKey() == KEY_ESC) treeAbort = 1;
      if (treeAbort) return;
      *row = child.row;
      if (treeSide->mayDescend(scanPath)) scanLevel(child, row);
      if (treeAbort) return;
    }
    uint8_t connector = treeConnector(child.row, child.column);
    if (connector == TREE_LAST || connector == TREE_ONLY) break;
    int next = treeSubtreeEnd(child) + 1;
    *row = next - 1;
    child = {next, child.column};
  }
  *row = treeSubtreeEnd(child);
}

int buildTree() {
  treeAbort = 0;
  treeOutOfMemory = 0;
  resultCode = 0;
  freeTreeGrid();
  std::strcpy(scanPath, treeRoot);
  int row = 0;
  scanLevel({-1, 0}, &row);
  return !treeAbort;
}

int selectionPath(char* path) {
  int fits = placePath(treeSelection, path, treeSide->folderFinal);
  showScanPath(path);
  return fits;
}

void locateLogged() {
  treeLogged = {-1, 0};
  size_t rootLength = std::strlen(treeRoot);
  size_t length = std::strlen(loggedPath);
  // After a change of volume the logged folder lies on another volume: no
  // cell of this tree is it (its folder names may recur here).
  char separator = treeSide->separator;
  if (treeSide->changeKeepsLog &&
      (std::strncmp(loggedPath, treeRoot, rootLength) != 0 ||
       (loggedPath[rootLength] != separator && loggedPath[rootLength] != '\0'))) {
    treeLogged = TREE_ELSEWHERE;
    return;
  }
  if (length == 0 ||
      (length - 1 <= rootLength && std::strncmp(loggedPath, treeRoot, length - 1) == 0)) {
    return;
  }
  const char* rest = std::strchr(loggedPath, treeSide->separator);
  int row = 0;
  int column = 0;
  TreePlace found = {-1, 0};
  while (rest != nullptr && rest[1] != '\0') {
    const char* component = rest + 1;
    const char* end = std::strchr(component, treeSide->separator);
    size_t componentLength = end ? static_cast<size_t>(end - component) : std::strlen(component);
    for (;; row++) {
      if (row >= treeLineCount || column >= treeLines[row].cellCount) return;
      const char* name = treeCellName(row, column);
      if (treeCellNamed(row, column) && std::strlen(name) == componentLength &&
          std::strncmp(name, component, componentLength) == 0) {
        break;
      }
      uint8_t connector = treeConnector(row, column);
      if (connector == TREE_LAST || connector == TREE_ONLY) return;
    }
    found = {row, column};
    column++;
    rest = end;
  }
  treeLogged = found;
}
