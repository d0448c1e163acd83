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
};

extern const PaneSide pcSide;
extern const PaneSide macSide;

// The side of pane PC_PANE or MAC_PANE.
const PaneSide *paneSide(int pane);
