// The text of one pane row: 37 characters from the pane's first column.
//   0      tag mark (1Ah when tagged, else a blank)
//   1-12   name
//   13-20  "   <DIR>", " <FOLDR>", "   <VOL>" or the size right-aligned
//   21     blank
//   22-29  date as mm-dd-yy
//   30     blank
//   31-36  time as hh:mm and a or p
#pragma once

#include <cstdint>

#include "core/entries.h"

constexpr int ROW_WIDTH = 37;
constexpr char TAG_MARK = 0x1A;

// Date word as "mm-dd-yy" (9 bytes with the NUL); 0 gives "00-00-80".
void formatDate(uint16_t date, char *out);

// Time word as "hh:mma" (7 bytes with the NUL), 12-hour clock with a
// leading blank for one-digit hours; 0 gives "12:00a".
void formatTime(uint16_t time, char *out);

// Size right-aligned in 8 columns (9 bytes). A size of nine or more digits
// does not fit and is shown in kilobytes with a "K", so the row keeps its width.
void formatSize(uint32_t size, char *out);

// PC name field, 12 columns (13 bytes): a directory as stored; a file in the
// 8.3 column form, upper-cased (README.TXT is "README  .TXT").
void formatPcName(const PcEntry *entry, char *out);

// Macintosh name field, 12 columns (13 bytes): a final ":" dropped from names
// of 3 or more characters, then the first 12 characters.
void formatMacName(const char *name, char *out);

// Macintosh name without its final ":" when it has 3 or more characters
// (":" and "::" keep theirs): the form shown in the pane and message line.
// Returns the number of characters to show from the start of the name.
int macShownLength(const char *name);

// A whole row, ROW_WIDTH characters (ROW_WIDTH + 1 bytes with the NUL).
void formatPcRow(const PcEntry *entry, char *out);
void formatMacRow(const MacEntry *entry, char *out);
