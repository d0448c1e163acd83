// Group mode's tags: the tagged word of each entry, set and cleared by hand
// (Tag/untag), by pattern (Wildtag, Unwildtag) and over a whole pane
// (Reverse, All, None), and the totals line that Group mode shows on the
// message row. Only files carry tags: never a PC directory (attr 10h), a
// Macintosh folder or volume, nor the synthetic ":" and "::" entries. The
// routines change the active pane's table; redrawing the pane is left to
// the caller, except for Tag/untag, which redraws its one row.
#pragma once
#include <cstdint>

// 1 when entry index of the pane is a file (and can carry a tag).
int isTaggable(int pane, int index);

// The tag word of entry index of the pane.
uint16_t* tagOf(int pane, int index);

// Tag/untag: flips the tag of the file under the bar (nothing for a
// directory, folder or volume, and nothing in the Macintosh pane while the
// link is down), redraws its row without the bar, and moves the bar down one
// entry unless it is on the last.
void tagUntag();

// Reverse flips the tag of every file of the active pane, All tags every
// file, None clears the tag of every entry, files or not.
void reverseTags();
void tagAll();
void tagNone();

// Wildtag (flag 1) or Unwildtag (flag 0): "Wildtag: " or "Unwildtag: " on
// the message line, the pattern edited from "*.*" (PC) or "*" (Macintosh),
// at most 128 characters; then the flag into the tag of every matching file
// of the active pane, the others kept. Esc at the prompt changes nothing.
void wildTag(int flag);

// Tagged entries of a pane and their bytes (32 bits, wrapping as the sum of
// 32-bit sizes does).
struct TagTotals {
  uint32_t bytes;
  uint16_t count;
};
TagTotals tagTotals(int pane);

// The message row in Group mode: from column 0 the PC totals, from column 40
// the Macintosh totals, each as the bytes right-aligned in 8 columns, " Bytes
// in ", the count and " Tagged files    " (the numbers in loLightAttr, the
// words in hiLightAttr); the rest of each half blank.
void drawTagTotals();
