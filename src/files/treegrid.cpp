// The tree grid: rows of connector and name cells, grown by the scan and
// edited in place by Make and Erase.
#include "files/treegrid.h"

#include <cstdlib>
#include <cstring>

TreeLine* treeLines = nullptr;
int treeLineCount = 0;
int treeAllocationsLeft = -1;

namespace {

int treeLineCapacity = 0;

void* treeRealloc(void* block, size_t bytes) {
  if (treeAllocationsLeft == 0) return nullptr;
  if (treeAllocationsLeft > 0) treeAllocationsLeft--;
  return std::realloc(block, bytes);
}

int isNamedConnector(uint8_t c) {
  return c == TREE_LAST || c == TREE_ONLY || c == TREE_FIRST || c == TREE_MIDDLE;
}

// The connector a cell below one with connector above gets in that column.
char carriedDown(uint8_t above) {
  int through = above == TREE_MIDDLE || above == TREE_THROUGH || above == TREE_FIRST;
  return static_cast<char>(through ? TREE_THROUGH : TREE_BLANK);
}

void setCell(TreeCell* cell, uint8_t connector, const char* name) {
  cell->text[0] = static_cast<char>(connector);
  size_t length = std::strlen(name);
  if (length > TREE_NAME_MAX) length = TREE_NAME_MAX;
  std::memcpy(cell->text + 1, name, length);
  cell->text[1 + length] = '\0';
}

void setConnector(int row, int column, uint8_t connector) {
  treeLines[row].cells[column].text[0] = static_cast<char>(connector);
}

// Room for at least cells cells in the row. 0 when memory runs out.
int reserveCells(TreeLine* line, int cells) {
  if (cells <= line->capacity) return 1;
  int capacity = line->capacity ? line->capacity * 2 : 4;
  if (capacity < cells) capacity = cells;
  void* grown = treeRealloc(line->cells, sizeof(TreeCell) * static_cast<size_t>(capacity));
  if (grown == nullptr) return 0;
  line->cells = static_cast<TreeCell*>(grown);
  line->capacity = static_cast<int16_t>(capacity);
  return 1;
}

// A new row at index at: columns 0 to column - 1 carried down from the row
// above, then the named cell in column. 0 when memory runs
// out (grid unchanged).
int insertRow(int at, int column, uint8_t connector, const char* name) {
  if (treeLineCount == treeLineCapacity) {
    int capacity = treeLineCapacity ? treeLineCapacity * 2 : 32;
    void* grown = treeRealloc(treeLines, sizeof(TreeLine) * static_cast<size_t>(capacity));
    if (grown == nullptr) return 0;
    treeLines = static_cast<TreeLine*>(grown);
    treeLineCapacity = capacity;
  }
  TreeLine line = {0, 0, nullptr};
  if (!reserveCells(&line, column + 1)) return 0;
  for (int k = 0; k < column; k++) {
    uint8_t above = at > 0 ? treeConnector(at - 1, k) : TREE_BLANK;
    line.cells[k].text[0] = carriedDown(above);
    line.cells[k].text[1] = '\0';
  }
  setCell(&line.cells[column], connector, name);
  line.cellCount = static_cast<int16_t>(column + 1);
  std::memmove(&treeLines[at + 1], &treeLines[at],
               sizeof(TreeLine) * static_cast<size_t>(treeLineCount - at));
  treeLines[at] = line;
  treeLineCount++;
  return 1;
}

// Removes rows first to last.
void deleteRows(int first, int last) {
  if (last < first) return;
  for (int k = first; k <= last; k++) std::free(treeLines[k].cells);
  std::memmove(&treeLines[first], &treeLines[last + 1],
               sizeof(TreeLine) * static_cast<size_t>(treeLineCount - last - 1));
  treeLineCount -= last - first + 1;
}

// A place kept across the removal of rows first to last: rows below move
// up; a place inside the removed rows becomes the root line.
void keepAcrossRemoval(TreePlace* place, int first, int last) {
  if (place->row < first) return;
  if (place->row <= last) {
    *place = {-1, 0};
  } else {
    place->row -= last - first + 1;
  }
}

// The nearest row above row with a named cell in column; -1 for none.
int namedAbove(int row, int column) {
  for (int k = row - 1; k >= 0; k--) {
    if (treeCellNamed(k, column)) return k;
  }
  return -1;
}

void removeLastOfSeveral(TreePlace place, TreePlace* selection, TreePlace* marker) {
  int previous = namedAbove(place.row, place.column);
  deleteRows(place.row, place.row);
  keepAcrossRemoval(marker, place.row, place.row);
  if (previous < 0) {
    *selection = {-1, 0};
    return;
  }
  uint8_t connector = treeConnector(previous, place.column);
  setConnector(previous, place.column, connector == TREE_FIRST ? TREE_ONLY : TREE_LAST);
  for (int k = previous + 1; k < place.row; k++) setConnector(k, place.column, TREE_BLANK);
  *selection = {previous, place.column};
}

// The first of several children gives its place on the parent's row to the
// next sibling, whose own row goes: the next sibling's row takes the
// parent's cells left of the column and then stands in for the parent's
// row, so nothing is allocated.
void removeFirstOfSeveral(TreePlace place, TreePlace* selection, TreePlace* marker) {
  int r = place.row;
  int c = place.column;
  int s = r + 1;
  uint8_t nextConnector = treeConnector(s, c);
  std::memcpy(treeLines[s].cells, treeLines[r].cells, sizeof(TreeCell) * static_cast<size_t>(c));
  TreeLine parentRow = treeLines[r];
  treeLines[r] = treeLines[s];
  treeLines[s] = parentRow;
  setConnector(r, c, nextConnector == TREE_LAST ? TREE_ONLY : TREE_FIRST);
  if (marker->row == s) marker->row = r;
  deleteRows(s, s);
  if (marker->row > s) marker->row--;
  *selection = {r, c};
}

}  // namespace

void freeTreeGrid() {
  for (int k = 0; k < treeLineCount; k++) std::free(treeLines[k].cells);
  std::free(treeLines);
  treeLines = nullptr;
  treeLineCount = treeLineCapacity = 0;
}

uint8_t treeConnector(int row, int column) {
  if (row < 0 || row >= treeLineCount || column < 0 || column >= treeLines[row].cellCount) return 0;
  return static_cast<uint8_t>(treeLines[row].cells[column].text[0]);
}

int treeCellNamed(int row, int column) { return isNamedConnector(treeConnector(row, column)); }

const char* treeCellName(int row, int column) {
  if (!treeCellNamed(row, column)) return "";
  return treeLines[row].cells[column].text + 1;
}

int treeFirstNamedColumn(int row) {
  int k = 0;
  while (k < treeLines[row].cellCount && !treeCellNamed(row, k)) k++;
  return k;
}

int treeSubtreeEnd(TreePlace place) {
  if (place.row < 0) return treeLineCount - 1;
  int k = place.row;
  while (k + 1 < treeLineCount && treeFirstNamedColumn(k + 1) > place.column) k++;
  return k;
}

int treeAddFirstChild(TreePlace parent, const char* name, TreePlace* child) {
  if (parent.row < 0) {
    if (!insertRow(treeLineCount, 0, TREE_LAST, name)) return 0;
    *child = {treeLineCount - 1, 0};
    return 1;
  }
  TreeLine* line = &treeLines[parent.row];
  int column = parent.column + 1;
  if (line->cellCount != column || !reserveCells(line, column + 1)) return 0;
  setCell(&line->cells[column], TREE_ONLY, name);
  line->cellCount = static_cast<int16_t>(column + 1);
  *child = {parent.row, column};
  return 1;
}

int treeAddNextChild(TreePlace previous, const char* name, TreePlace* child) {
  int at = previous.row + 1;
  if (!insertRow(at, previous.column, TREE_LAST, name)) return 0;
  uint8_t connector = treeConnector(previous.row, previous.column);
  setConnector(previous.row, previous.column, connector == TREE_ONLY ? TREE_FIRST : TREE_MIDDLE);
  *child = {at, previous.column};
  return 1;
}

int treeAppendChild(TreePlace parent, const char* name, TreePlace* child, TreePlace* marker) {
  int column = parent.row < 0 ? 0 : parent.column + 1;
  if (parent.row >= 0 && treeLines[parent.row].cellCount == column) {
    return treeAddFirstChild(parent, name, child);
  }
  int end = treeSubtreeEnd(parent);
  int lastChild = end;
  while (lastChild >= 0 && !treeCellNamed(lastChild, column)) lastChild--;
  if (parent.row < 0 && lastChild < 0) return treeAddFirstChild(parent, name, child);
  if (!insertRow(end + 1, column, TREE_LAST, name)) return 0;
  uint8_t connector = treeConnector(lastChild, column);
  setConnector(lastChild, column, connector == TREE_ONLY ? TREE_FIRST : TREE_MIDDLE);
  for (int k = lastChild + 1; k <= end; k++) setConnector(k, column, TREE_THROUGH);
  if (marker->row > end) marker->row++;
  *child = {end + 1, column};
  return 1;
}

void treeRemove(TreePlace place, TreePlace* selection, TreePlace* marker) {
  int r = place.row;
  int c = place.column;
  uint8_t connector = treeConnector(r, c);
  if (!isNamedConnector(connector)) return;
  // Anything the grid still shows below it goes first.
  int end = treeSubtreeEnd(place);
  deleteRows(r + 1, end);
  keepAcrossRemoval(marker, r + 1, end);
  if (marker->row == r && marker->column > c) *marker = {-1, 0};
  treeLines[r].cellCount = static_cast<int16_t>(c + 1);
  if (marker->row == r && marker->column == c) *marker = {-1, 0};
  switch (connector) {
    case TREE_ONLY:
      treeLines[r].cellCount = static_cast<int16_t>(c);
      *selection = {r, c - 1};
      break;
    case TREE_LAST: removeLastOfSeveral(place, selection, marker); break;
    case TREE_MIDDLE:
      deleteRows(r, r);
      keepAcrossRemoval(marker, r, r);
      *selection = {r, c};
      break;
    case TREE_FIRST: removeFirstOfSeveral(place, selection, marker); break;
  }
}
