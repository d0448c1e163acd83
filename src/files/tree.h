// The Tree command: the directories of the PC pane's drive, or the folders
// of the Macintosh pane's volume, drawn from a grid (files/treegrid.h) that
// is scanned once and kept between commands on the same drive or volume.
// The user walks it, logs onto a directory or folder, changes drive or
// volume, rescans, and makes and removes directories and folders in place.
#pragma once

#include "files/treegrid.h"
#include "files/treestate.h"

constexpr int TREE_WINDOW_ROWS = 20;
constexpr int TREE_WINDOW_COLUMNS = 6;
constexpr int TREE_COLUMN_WIDTH = 13;

// Runs the command on the active pane; at Macintosh volume level the caller
// enters a volume first. Returns when the user leaves (the partner's current
// folder is then the logged folder again). A Macintosh folder whose path
// macPath holds only in part (macPathCut) is refused with 27 before
// anything is sent. In the command, Log refuses a path longer than the
// pane keeps (255 characters), Make and Erase one longer than a request
// frame holds, each with the message of 27.
void treeCommand();

// Frees the grid and scans treeRoot again (Esc stops it, the grid keeping
// what was found). 0 when the scan was stopped.
int buildTree();
// One level of the scan: the children of the directory at parent into the
// grid, then each child's own level. *row ends on the last row built.
void scanLevel(TreePlace parent, int* row);
// The directory enumeration of the scan path (PC: find first/next;
// Macintosh: the partner's folder listing). 1 with the name, 0 at the end.
int findFirstSubdir(char* name);
int findNextSubdir(char* name);

void drawTree();
// The selection's path ("C:\A\B", "Disk:A:B:"; the root: "C:\", "Disk:"),
// also shown on the message line. 0 when it does not fit TREE_PATH_BYTES
// (path then holds as much as fits).
int selectionPath(char* path);
// Places treeLogged on the cell of loggedPath (the root line when the path
// is not in the grid; TREE_ELSEWHERE when a Macintosh path is on another
// volume than treeRoot).
void locateLogged();
void makeDirectory();
void eraseDirectory();
// Applies the window rules after the selection moved; 1 when the window moved.
int adjustTreeWindow();
