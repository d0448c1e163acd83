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
};

extern const PaneSide pcSide;
extern const PaneSide macSide;

// The side of pane PC_PANE or MAC_PANE.
const PaneSide *paneSide(int pane);
