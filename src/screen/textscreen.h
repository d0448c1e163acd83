// Screen primitives: every character ZTMAC shows is written here, straight
// into text video memory (platform/video.h), at one shared write position in
// one current attribute. Rows 0-24, columns 0-79; no routine checks its row
// or column arguments. Drawing never moves the hardware cursor, which is
// hidden except where a caller shows it.
//
// Tests run these on the headless screen (platform/headless.h): call
// headlessBegin() first, then read the cells with headlessRowText() and
// headlessAttr().
#pragma once
#include <cstdint>

// Byte offset of the next cell: row x 160 + column x 2, always below 4000.
extern uint16_t writePosition;
// Attribute of every write; 7 after detectVideo.
extern uint8_t currentAttr;
// Nonzero: writes would wait for vertical retrace first (a no-op here; the
// flag follows the Remove Snow setting).
extern uint16_t snowFree;
// Shape showCursor gives the cursor: 0607h (colour), 0B0Ch (monochrome).
extern uint16_t cursorShape;

// Mode, page, cursor shape (start line high) and position (row high) as
// saveVideoState finds them.
struct VideoState {
  uint8_t mode;
  uint8_t page;
  uint16_t cursorShape;
  uint16_t cursorPosition;
};
static_assert(sizeof(VideoState) == 6);

// Attribute 7, write position 0, cursor shape from the video mode (7:
// monochrome 0B0Ch, else 0607h).
void detectVideo();
void gotoRowCol(int row, int column);
void setAttr(uint8_t attr);
// Stores ch in the current attribute and advances; past the last cell the
// position wraps to row 0, column 0.
void putChar(uint8_t ch);
// putChar for each byte of the NUL-terminated text.
void putString(const char* text);
// At most width characters of text, then blanks up to width cells in all.
void putPadded(const char* text, int width);
// Decimal, no leading blanks or zeros.
void putUnsigned(uint16_t value);
// Decimal right-aligned in width cells (leading blanks); a longer number is
// written whole.
void putNumberRight(uint32_t value, int width);
// Blank columns 0-79 of row / from the write position's column to 79, in the
// current attribute; the write position does not change.
void clearRow(int row);
void clearToEol();
void clearScreen();
// top != bottom: scrolls the window one line up (direction 0) or down (1),
// the new line blank in the current attribute. top == bottom: puts the
// hardware cursor at (top, left) and writes right - left blanks there.
void scrollWindow(int top, int left, int bottom, int right, int direction);
void hideCursor();
void showCursor();
// The hardware cursor to the write position / the write position from it.
void placeCursor();
void readCursorPosition();
void setCursor(int row, int column);
void getCursor(uint16_t* row, uint16_t* column);
// The terminal equivalents of the BIOS video state: restore sets the mode
// (blanking the screen), page, cursor shape and position.
void saveVideoState(VideoState* state);
void restoreVideoState(const VideoState* state);
