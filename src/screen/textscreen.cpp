/*
 * Draws text as pairs of character and attribute bytes in videoMemory and passes cursor and mode
 * requests on to the video platform. gotoRowCol and setAttr set the shared position and attribute
 * that later writes use. putChar and putString end in putRaw, which stores a cell and advances,
 * while the clearing routines go through blankCells. The hardware cursor is separate state, so a
 * caller who wants it at the end of the text calls placeCursor after drawing.
 */
#include "screen/textscreen.h"

#include "platform/video.h"

uint16_t writePosition = 0;
uint8_t currentAttr = 7;
uint16_t snowFree = 0;
uint16_t cursorShape = CURSOR_SHAPE_COLOUR;

namespace {

constexpr uint8_t MODE_MONOCHROME = 7;
constexpr uint16_t CURSOR_SHAPE_MONOCHROME = 0x0B0C;

// Vertical retrace does not exist on a terminal: nothing to wait for.
void waitRetrace() {}

// A cell beyond the screen (a position set past row 24) is not there: the
// write goes nowhere, as into the adapter's unseen memory.
void storeCell(uint16_t offset, uint8_t ch) {
  if (offset >= VIDEO_BYTES) return;
  videoMemory[offset] = ch;
  videoMemory[offset + 1] = currentAttr;
}

void blankCells(int row, int fromColumn) {
  // Counts in an offset of its own, which is why clearing leaves writePosition where it was.
  uint16_t offset = static_cast<uint16_t>(row * 160 + fromColumn * 2);
  for (int column = fromColumn; column < 80; ++column, offset += 2) storeCell(offset, ' ');
}

// Digits least significant first, then reversed: "0" for 0.
int formatDecimal(uint32_t value, char* text) {
  int length = 0;
  do {
    text[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  text[length] = 0;
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    char c = text[i];
    text[i] = text[j];
    text[j] = c;
  }
  return length;
}

void putRaw(uint8_t ch) {
  storeCell(writePosition, ch);
  writePosition = static_cast<uint16_t>(writePosition + 2);
  // The last cell is at offset 3998; the step to 4000 wraps to 0, so a long text goes on at the
  // top left instead of being dropped by storeCell.
  if (writePosition >= VIDEO_BYTES) writePosition = 0;
}

}  // namespace

void detectVideo() {
  currentAttr = 7;
  writePosition = 0;
  cursorShape = videoGetMode() == MODE_MONOCHROME ? CURSOR_SHAPE_MONOCHROME : CURSOR_SHAPE_COLOUR;
}

void gotoRowCol(int row, int column) {
  // Arguments are not checked, so a column outside 0-79 lands in a neighbouring row: row 1, column
  // -1 gives offset 158, the last cell of row 0.
  writePosition = static_cast<uint16_t>(row * 160 + column * 2);
}
void setAttr(uint8_t attr) { currentAttr = attr; }

void putChar(uint8_t ch) {
  if (snowFree) waitRetrace();
  putRaw(ch);
}

void putString(const char* text) {
  // Asked once for the whole string; putRaw does not ask again for the single characters.
  if (snowFree) waitRetrace();
  for (; *text; ++text) putRaw(static_cast<uint8_t>(*text));
}

void putPadded(const char* text, int width) {
  int written = 0;
  // The width is tested before the character is read, so a text that fills the width needs no NUL.
  for (; written < width && text[written]; ++written) putChar(static_cast<uint8_t>(text[written]));
  for (; written < width; ++written) putChar(' ');
}

void putUnsigned(uint16_t value) {
  char text[8];
  formatDecimal(value, text);
  putString(text);
}

void putNumberRight(uint32_t value, int width) {
  // The largest 32-bit value has ten digits, so at most 11 bytes are used with the NUL.
  char text[12];
  int length = formatDecimal(value, text);
  // 1234 in width 9 gets five leading blanks; a number as long as the width or longer gets none.
  for (int i = length; i < width; ++i) putChar(' ');
  putString(text);
}

void clearRow(int row) {
  if (snowFree) waitRetrace();
  blankCells(row, 0);
}

void clearToEol() {
  if (snowFree) waitRetrace();
  // Position 3720 splits into row 23 and column 40 / 2 = 20, so columns 20-79 of that row are
  // blanked.
  blankCells(writePosition / 160, writePosition % 160 / 2);
}

void clearScreen() {
  for (int row = 0; row < 25; ++row) clearRow(row);
}

void scrollWindow(int top, int left, int bottom, int right, int direction) {
  if (top != bottom) {
    videoScroll(top, left, bottom, right, direction, currentAttr);
    return;
  }
  videoSetCursorPosition(top, left);
  videoWriteRepeated(' ', currentAttr, right - left);
}

void hideCursor() { videoSetCursorShape(CURSOR_SHAPE_HIDDEN); }
void showCursor() { videoSetCursorShape(cursorShape); }
void placeCursor() { videoSetCursorPosition(writePosition / 160, writePosition % 160 / 2); }

void readCursorPosition() {
  int row, column;
  videoGetCursorPosition(&row, &column);
  gotoRowCol(row, column);
}

void setCursor(int row, int column) { videoSetCursorPosition(row, column); }

void getCursor(uint16_t* row, uint16_t* column) {
  int r, c;
  videoGetCursorPosition(&r, &c);
  *row = static_cast<uint16_t>(r);
  *column = static_cast<uint16_t>(c);
}

void saveVideoState(VideoState* state) {
  int row, column;
  state->mode = videoGetMode();
  state->page = videoGetPage();
  state->cursorShape = videoGetCursorShape();
  videoGetCursorPosition(&row, &column);
  // Row 23, column 5 is packed as 1705h; restoreVideoState takes it apart with the shift and the
  // mask.
  state->cursorPosition = static_cast<uint16_t>(row << 8 | column);
}

void restoreVideoState(const VideoState* state) {
  videoSetMode(state->mode);
  videoSetPage(state->page);
  videoSetCursorShape(state->cursorShape);
  videoSetCursorPosition(state->cursorPosition >> 8, state->cursorPosition & 0xFF);
}
