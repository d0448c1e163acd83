/*
 * Writes running text like a terminal, keeping its own position in ttyColumn and ttyRow beside the
 * write position of the screen primitives. ttyPutChar advances both, and newLine scrolls once the
 * last row is in use. ttyClear, also called by openProgressScreen, takes them back to the top
 * left.
 */
#include "screen/teletype.h"

#include <cstring>

#include "screen/textscreen.h"

int ttyColumn = 0;
int ttyRow = 0;

namespace {

constexpr int LAST_TTY_ROW = 23;
constexpr const char* ABORT_HINT = "Press <ESC> to Abort.";
constexpr int ABORT_HINT_COLUMN = 25;

void newLine() {
  if (ttyRow < LAST_TTY_ROW) {
    ++ttyRow;
  } else {
    scrollWindow(0, 0, ttyRow, 79, 0);
  }
  ttyColumn = 0;
  // After column 79 of row 23 the write position is already in row 24; without this move, text
  // would run over the hint.
  gotoRowCol(ttyRow, 0);
}

}  // namespace

void clearWorkArea(unsigned char attr) {
  setAttr(attr);
  for (int row = 0; row <= LAST_TTY_ROW; ++row) clearRow(row);
}

void ttyClear() {
  clearWorkArea(7);
  gotoRowCol(0, 0);
  ttyColumn = ttyRow = 0;
}

void ttyPutChar(char ch) {
  int printable = ch >= 32 && ch <= 126;
  if (!printable && ch != '\n' && ch != '\t' && ch != '\r') return;
  if (ch == '\t') {
    // From column 5 this writes three blanks and stops at 8; from 76 it stops at 79.
    while (ttyColumn < 79) {
      putChar(' ');
      ++ttyColumn;
      if (ttyColumn % 8 == 0) break;
    }
  }
  if (ch == '\r') {
    ttyColumn = 0;
    gotoRowCol(ttyRow, 0);
  }
  // A full row (a character was written in column 79) or a line feed.
  if (ttyColumn > 79 || ch == '\n') newLine();
  if (printable) {
    putChar(static_cast<uint8_t>(ch));
    ++ttyColumn;
  }
}

void ttyPutString(const char* text) {
  for (; *text; ++text) ttyPutChar(*text);
}

void openProgressScreen() {
  ttyClear();
  gotoRowCol(24, 0);
  setAttr(0x70);
  for (int column = 0; column < ABORT_HINT_COLUMN; ++column) putChar(' ');
  putString(ABORT_HINT);
  for (int column = ABORT_HINT_COLUMN + static_cast<int>(std::strlen(ABORT_HINT)); column < 80;
       ++column) {
    putChar(' ');
  }
  setAttr(7);
  gotoRowCol(0, 0);
}
