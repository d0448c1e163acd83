// The state of the Tree command, shared by its drawing and keys
// (files/tree.cpp), its scan (files/treescan.cpp) and the tree operations
// of the two sides (files/paneside.h), and the message row it writes. The
// side the tree shows is treeSide (files/paneside.h).
#pragma once

#include "files/treegrid.h"

constexpr int TREE_ROOT_BYTES = 72;   // 71 characters and NUL
constexpr int TREE_PATH_BYTES = 512;  // the scan path and the selection's path

// The drive ("C:") or volume (without its colon) of the grid; "" for none.
extern char treeRoot[TREE_ROOT_BYTES];
extern char loggedPath[TREE_PATH_BYTES];
extern TreePlace treeSelection;  // row -1: the root line
extern TreePlace treeLogged;     // the logged directory's cell
// treeLogged when the logged folder is on another volume than the tree
// (after Change-volume): no cell, never drawn.
constexpr TreePlace TREE_ELSEWHERE = {-2, 0};
extern int treeTop;          // first row shown (-1: the root line)
extern int treeLeft;         // first column shown
extern int treeAbort;        // Esc (or a lost link) stopped a scan
extern int treeOutOfMemory;  // a scan or an edit ran out of memory

// The text on the message row (23) in loLightAttr, the rest of the row blank.
void treeMessage(const char* text);
