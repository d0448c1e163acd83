/*
 * Checks the primitives that put characters and attributes into video memory. They write at
 * writePosition, a byte offset of row * 160 + column * 2, and with the attribute last given to
 * setAttr. The hardware cursor is separate state: setCursor moves it alone, placeCursor brings it
 * to the write position, and readCursorPosition does the reverse. Results are read back through
 * the headless screen functions.
 */
#include "screen/textscreen.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/video.h"

namespace {

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    detectVideo();
  }
};

TEST_F(TextScreen, WritingPastTheLastCellWrapsToTheFirst) {
  gotoRowCol(24, 78);
  setAttr(0x1E);
  putString("abcd");
  EXPECT_EQ(headlessText(24, 78, 2), "ab");
  EXPECT_EQ(headlessText(0, 0, 2), "cd");
  EXPECT_EQ(headlessAttr(0, 1), 0x1E);
  // "cd" fills the first two cells after the wrap, and two bytes for each cell make 4.
  EXPECT_EQ(writePosition, 4);

  // A position past the last cell writes nothing there (the hardware cursor
  // beyond the cells stays as it is), then wraps like the last cell.
  setCursor(7, 9);
  gotoRowCol(25, 3);
  clearToEol();
  // Column 80 of row 24 is offset 4000, one cell past the end. The y is lost there and the z lands
  // in the first cell, before the d left from above.
  gotoRowCol(24, 80);
  putString("yz");
  uint16_t row, column;
  getCursor(&row, &column);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 9);
  EXPECT_EQ(headlessText(0, 0, 2), "zd");
}

TEST_F(TextScreen, NumbersRightAlignedAndWhole) {
  struct Case {
    uint32_t value;
    int width;
    const char* shown;
  } cases[] = {
      {0, 8, "       0"},
      {123456789, 8, "123456789"},
      {4294967295u, 9, "4294967295"},
      {42, 0, "42"},
      {7, 1, "7"},
  };
  for (const Case& c : cases) {
    headlessBegin();
    gotoRowCol(5, 0);
    // The width is a minimum: nine digits in a field of 8 are written whole. The blank compared
    // after the number shows that nothing more was written.
    putNumberRight(c.value, c.width);
    EXPECT_EQ(headlessRowText(5).substr(0, strlen(c.shown) + 1), std::string(c.shown) + " ")
        << c.value;
  }
  headlessBegin();
  gotoRowCol(0, 0);
  putUnsigned(0);
  putChar('/');
  putUnsigned(65535);
  EXPECT_EQ(headlessText(0, 0, 8), "0/65535 ");
}

TEST_F(TextScreen, PaddedCutsAndFills) {
  gotoRowCol(3, 10);
  setAttr(0x70);
  // Sixteen letters are cut to 12, and "xy" is filled up to 4, which ends the written cells at
  // column 25.
  putPadded("ABCDEFGHIJKLMNOP", 12);
  putPadded("xy", 4);
  EXPECT_EQ(headlessText(3, 10, 17), "ABCDEFGHIJKLxy   ");
  EXPECT_EQ(headlessAttr(3, 25), 0x70);
  EXPECT_EQ(headlessAttr(3, 26), 0x07);
}

TEST_F(TextScreen, ClearingKeepsTheWritePosition) {
  setAttr(0x07);
  for (int row = 0; row < 25; ++row) {
    gotoRowCol(row, 0);
    putPadded("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
              80);
  }
  gotoRowCol(7, 30);
  setAttr(0x4F);
  clearToEol();
  EXPECT_EQ(writePosition, 7 * 160 + 60);
  EXPECT_EQ(headlessText(7, 28, 3), "XX ");
  EXPECT_EQ(headlessAttr(7, 79), 0x4F);
  EXPECT_EQ(headlessChar(8, 0), 'X');
  clearRow(2);
  EXPECT_EQ(headlessRowText(2), std::string(80, ' '));
  EXPECT_EQ(writePosition, 7 * 160 + 60);
}

TEST_F(TextScreen, ScrollWindowMovesOneLineAndBlanksWithTheAttribute) {
  for (int row = 0; row < 25; ++row) {
    gotoRowCol(row, 0);
    putChar(static_cast<uint8_t>('a' + row));
  }
  setAttr(0x17);
  scrollWindow(0, 0, 23, 79, 0);
  EXPECT_EQ(headlessChar(0, 0), 'b');
  EXPECT_EQ(headlessChar(22, 0), 'x');
  EXPECT_EQ(headlessChar(23, 0), ' ');
  EXPECT_EQ(headlessAttr(23, 40), 0x17);
  EXPECT_EQ(headlessChar(24, 0), 'y');
  // The last argument 1 moves the lines down, where 0 moved them up. Rows 2 to 4 held d, e and f:
  // d and e move down one, f is lost, and row 5 stays.
  scrollWindow(2, 0, 4, 79, 1);
  EXPECT_EQ(headlessChar(2, 0), ' ');
  EXPECT_EQ(headlessChar(3, 0), 'd');
  EXPECT_EQ(headlessChar(4, 0), 'e');
  EXPECT_EQ(headlessChar(5, 0), 'g');
  // One row: blanks right - left cells from the left column, via the cursor.
  gotoRowCol(10, 0);
  putString("0123456789");
  // 6 - 2 = 4 cells are blanked, columns 2 to 5; the right column itself keeps its 6.
  scrollWindow(10, 2, 10, 6, 0);
  EXPECT_EQ(headlessText(10, 0, 10), "01    6789");
  uint16_t row, column;
  getCursor(&row, &column);
  EXPECT_EQ(row, 10);
  EXPECT_EQ(column, 2);
}

TEST_F(TextScreen, CursorPrimitivesAndVideoState) {
  VideoState start;
  setCursor(12, 34);
  saveVideoState(&start);
  // The row is in the high byte and the column in the low byte.
  EXPECT_EQ(start.cursorPosition, 12 << 8 | 34);
  EXPECT_EQ(start.cursorShape, 0x0607);
  gotoRowCol(3, 4);
  placeCursor();
  hideCursor();
  EXPECT_EQ(videoGetCursorShape(), 0x2020);
  showCursor();
  EXPECT_EQ(videoGetCursorShape(), cursorShape);
  setCursor(20, 1);
  readCursorPosition();
  EXPECT_EQ(writePosition, 20 * 160 + 2);
  putString("junk");
  hideCursor();
  // Restoring also clears the screen, so the junk on row 20 goes, and it brings back the cursor
  // position and shape saved at the start.
  restoreVideoState(&start);
  EXPECT_EQ(headlessRowText(20), std::string(80, ' '));
  uint16_t row, column;
  getCursor(&row, &column);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(column, 34);
  EXPECT_EQ(videoGetCursorShape(), 0x0607);
}

}  // namespace
