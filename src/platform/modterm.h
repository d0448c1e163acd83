// The screen a translator module draws its progress display on, chosen once:
// - ZTMAC's shared text video memory when ZTMAC started the module (the
//   mapping named in the environment), drawn like the BIOS: characters go
//   into the cells under the hardware cursor, attributes stay;
// - else the terminal on standard output, drawn with ANSI escapes, the
//   cursor position found by asking the terminal (cursor position report);
// - else nothing: every routine then does nothing.
// Rows and columns count from 0; positions outside the screen are ignored.
#pragma once

#include <cstdint>

enum ModScreenKind {
  MODSCREEN_NONE = 0,
  MODSCREEN_VIDEO = 1,     // the text video memory (shared with ZTMAC, or the local array)
  MODSCREEN_TERMINAL = 2,  // ANSI escapes on standard output
};

// 1 when ZTMAC started the module (its screen is named in the environment):
// the module's user then reads its messages on ZTMAC's screen, not on
// standard error.
int modStartedByZtmac();
// Writes one line (text and a line feed) to standard error.
void modTellStandardError(const char *text);

// Chooses the screen as above and returns its kind.
int modScreenOpen();
// Uses the given kind instead of choosing (MODSCREEN_VIDEO then draws into
// the local video memory when no shared one is attached).
void modScreenUse(int kind);
int modScreenKind();
int modScreenRows();
int modScreenColumns();

// The hardware cursor (video) or the terminal's cursor (asked with a cursor
// position report, answered within half a second). 1, or 0 when unknown.
int modScreenCursor(int *row, int *column);
// Scrolls rows top..bottom (all columns) up by lines; the new lines are
// blank in the attribute of the cell under the hardware cursor.
void modScreenScrollUp(int top, int bottom, int lines);
// Writes ch at (row, column) without changing the attribute there.
void modScreenPutChar(int row, int column, uint8_t ch);
// Sends what was drawn to the terminal.
void modScreenFlush();
// Ends drawing: on a terminal the cursor goes to the start of the line below
// the lowest row drawn, so that what follows is not written over the display.
void modScreenClose();
