// The two sides a pane can show: the PC's DOS directories (pane 1) and the
// partner's Macintosh folders (pane 0). What differs between them is one
// record of operations per side, pcSide (files/pcside.cpp) and macSide
// (files/macside.cpp); the commands reach it through paneSide and never
// test the pane number themselves.
#pragma once

#include <cstdint>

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
  int renameField;  // the longest new name Rename takes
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
};

extern const PaneSide pcSide;
extern const PaneSide macSide;

// The side of pane PC_PANE or MAC_PANE.
const PaneSide *paneSide(int pane);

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
