// The two sides a pane can show: the PC's DOS directories (pane 1) and the
// partner's Macintosh folders (pane 0). What differs between them is one
// record of operations per side, pcSide (files/pcside.cpp) and macSide
// (files/macside.cpp); the commands reach it through paneSide, the Tree
// through treeSide.
#pragma once

#include <cstdint>

#include "screen/commandbar.h"

// The longest of either side's fields: Rename's new name, the Tree's
// answers to Change and Make.
constexpr int RENAME_FIELD_MAX = 64;
constexpr int TREE_ANSWER_MAX = 60;

struct PaneSide {
  // The entry table: pcEntries or macEntries.
  int needsLink;  // 1: shown and usable only while linkUp is 1
  // 1 when the side's entry table has been allocated.
  int (*hasTable)();
  const char *(*entryName)(int index);
  // 1 for a PC directory (attr exactly 10h), a Macintosh folder or volume.
  int (*entryIsFolder)(int index);
  uint16_t *(*entryTag)(int index);
  uint32_t (*entrySize)(int index);
  void (*entryStamp)(int index, uint16_t *date, uint16_t *time);
  // The pane row of the entry (files/rowformat.h), ROW_WIDTH + 1 bytes.
  void (*formatRow)(int index, char *row);
  // A command is about to work on the entry: PC: currentPcEntry points at it.
  void (*takeEntry)(int index);

  // Names and patterns (files/names.h, files/patterns.h).
  const char *wildDefault;  // the pattern Wildtag and Wildcopy offer
  void (*preparePattern)(char *pattern);
  // 1 when name matches the prepared pattern.
  int (*matchPattern)(const char *name, const char *pattern);
  // A typed new name made the side's name in place (PC: a legal DOS name).
  void (*targetName)(char *name);

  // Erase, Rename and View of the entry under the bar.
  // The word before a directory's or folder's name in Erase's question.
  const char *(*folderWord)();
  // Erases the file or empty folder name (the entry under the bar); 1 done,
  // 0 with resultCode (see files/erase.h). A failure changes nothing.
  int (*eraseItem)(const char *name, int isFolder);
  int renameField;  // the longest new name Rename takes (RENAME_FIELD_MAX at most)
  // Renames the file oldName (the entry under the bar) to newName and puts
  // the table in order; 1 done, 0 with resultCode (see files/rename.h).
  int (*renameItem)(const char *oldName, const char *newName);
  int transferSide;  // openTransferFile's side: 1 PC, 0 Macintosh
  int crEndsLine;    // 1: a text line ends with a lone carriage return

  // Listing and Log (files/log.h); the caller redraws the pane afterwards.
  // The default answer of Log for entry index: a directory's, volume's or
  // folder's name as it is typed back; "" for a file.
  void (*logDefault)(int index, char *answer);
  // The path (PATH_BYTES) a Log answer names; 0 when it cannot be named
  // whole (resultCode is then 27 for the caller to show).
  int (*logPath)(char *answer, char *path);
  // Logs the pane onto the path: logPcDirectory or logMacFolder, without
  // the redrawing of the pane.
  void (*logOnto)(char *path);
  // Lists the pane's directory or folder again and redraws the status
  // lines; 0 when the window top is to go back to the first entry.
  int (*relist)();

  // The Tree (files/tree.h, files/treestate.h) on a drive or a volume.
  CommandBar treeBar;
  const char *treeTitle;       // before the root on the top row
  const char *rereadQuestion;  // Reread's question
  const char *changeQuestion;  // Change's prompt for a drive or volume
  const char *makePrompt;      // Make's prompt for the new name
  const char *folderNoun;      // in "Can not create NOUN NAME"
  int answerLength;            // Change and Make: the longest answer (TREE_ANSWER_MAX at most)
  char separator;              // between the names of a path
  int folderFinal;             // 1: a folder's path ends with the separator
  int rootPathBare;            // 1: the root's own logged path is its name alone
  // 1 when the tree may start; loggedPath then holds the pane's directory
  // or folder in the tree's form. 0 (shown) when it cannot.
  int (*startTree)();
  // Log: makes the selection's path (fits 0: too long to keep) the current
  // directory or folder and loggedPath; 0 with the failure shown.
  int (*logInTree)(const char *path, int fits);
  // Change: 1 with treeRoot the drive or volume the answer names, selected;
  // 0 when the answer names none.
  int (*changeRoot)(const char *answer);
  // loggedPath after a Change: where the pane will be when the tree ends.
  void (*takeNewLoggedPath)();
  // 1: Change shows another root without logging it, so the logged folder
  // may lie outside the tree (treeLogged is then TREE_ELSEWHERE).
  int changeKeepsLog;
  // 1 when a request can carry the path whole.
  int (*fitsRequest)(const char *path);
  // A name typed for Make in the side's form, in place.
  void (*typedFolderName)(char *name);
  // Make and Erase of a directory or folder by its path; 1 done.
  int (*makeFolder)(const char *path);
  int (*removeFolder)(const char *path);
  // The scan: the first subdirectory or subfolder of the path, then the
  // next one; 1 with its name, 0 at the end or on a failure (resultCode).
  int (*firstSubfolder)(const char *path, char *name);
  int (*nextSubfolder)(char *name);
  // 1 when the scan may descend into the directory or folder at path.
  int (*mayDescend)(const char *path);
  // When the tree ends: the side's current folder is the logged one again.
  void (*leaveTree)();
};

extern const PaneSide pcSide;
extern const PaneSide macSide;

// The side of pane PC_PANE or MAC_PANE.
const PaneSide *paneSide(int pane);

// The side the Tree shows (the PC until treeCommand chooses the active
// pane's).
extern const PaneSide *treeSide;

// logPcDirectory without the redrawing of the PC pane.
void enterPcDirectory(char *path);

// The folder path of a Log answer in the Macintosh pane into path
// (PATH_BYTES): macPath followed by the answer unless the answer begins
// with ":", then a ":" unless it ends with one. 0 when it does not fit the
// 255 characters macPath keeps, or a relative answer meets a macPath that
// is only part of the partner's path (macPathCut): such a path is refused
// whole, never sent cut.
int macFolderPath(const char *answer, char *path);
// logMacFolder without the redrawing of the Macintosh pane.
void enterMacFolder(const char *path);
