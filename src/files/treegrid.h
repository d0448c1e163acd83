// The grid of the directory tree: the rows below the root in screen order,
// each a list of text cells that mirrors the drawing. A cell's first
// character is a connector (code page 437); the one named cell of a row
// continues with a directory's name, and so do the first-child cells after
// it. Cells left of the named cell are connector-only (a vertical line or a
// blank). Column c holds the children of the directories of column c - 1;
// the root's children are in column 0.
//
// Rows and cells come from the heap. Every routine that grows the grid
// returns 0 when memory runs out and leaves the grid as it was.
#pragma once
#include <cstdint>

constexpr uint8_t TREE_LAST = 192;     // last of several children, or the root's only child
constexpr uint8_t TREE_ONLY = 196;     // only child, on its parent's row
constexpr uint8_t TREE_FIRST = 194;    // first of several children, on its parent's row
constexpr uint8_t TREE_MIDDLE = 195;   // a child with further siblings below
constexpr uint8_t TREE_THROUGH = 179;  // no name: a line passing through
constexpr uint8_t TREE_BLANK = 32;     // no name: empty space

constexpr int TREE_NAME_MAX = 63;
constexpr int TREE_CELL_BYTES = TREE_NAME_MAX + 2;  // connector, name, NUL

struct TreeCell {
  char text[TREE_CELL_BYTES];
};

struct TreeLine {
  int16_t cellCount;
  int16_t capacity;
  TreeCell* cells;
};

// A place in the grid; row -1 is the root line (column 0).
struct TreePlace {
  int row;
  int column;
};

extern TreeLine* treeLines;
extern int treeLineCount;

// Tests: allocations fail once this many more have been made (-1: never).
extern int treeAllocationsLeft;

// Frees every row and cell; the grid is empty afterwards.
void freeTreeGrid();

// The connector of a cell, 0 when the row has no such cell.
uint8_t treeConnector(int row, int column);
// 1 when the cell exists and carries a name.
int treeCellNamed(int row, int column);
// The name of a cell (the text after its connector); "" for none.
const char* treeCellName(int row, int column);
// The column of the row's named cell, or the row's cell count when none.
int treeFirstNamedColumn(int row);
// The last row of the subtree of the directory at place (its own row when
// it has no rows below it).
int treeSubtreeEnd(TreePlace place);

// The scan's steps. treeAddFirstChild: the first child of the directory at
// place (row -1: the root) into the grid and returns its place;
// treeAddNextChild: a further child after the previous child at previous.
// Both 0 when memory runs out.
int treeAddFirstChild(TreePlace parent, const char* name, TreePlace* child);
int treeAddNextChild(TreePlace previous, const char* name, TreePlace* child);

// Adds a new last child under the directory at parent (row -1: the root)
// as a directory just made: on the parent's row when it has no children,
// else on a new row below the parent's whole subtree. The new place is in
// child; *marker moves down with the rows below it. 0 when memory runs out.
int treeAppendChild(TreePlace parent, const char* name, TreePlace* child, TreePlace* marker);

// Removes the directory at place, with anything below it, so that the
// grid stays a correct tree; *selection becomes the place the selection
// takes afterwards (parent, previous or next sibling, or the root line),
// *marker follows the rows that move (the root line if it was removed).
void treeRemove(TreePlace place, TreePlace* selection, TreePlace* marker);
