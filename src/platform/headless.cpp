/*
 * Puts video, keyboard, bell count and clock into a known state for a test, then reads the screen
 * back straight from video memory.
 */
#include "platform/headless.h"

#include "platform/clock.h"
#include "platform/headlessflag.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video.h"

void headlessBegin() {
  setPlatformHeadless(1);
  videoSetMode(VIDEO_MODE_COLOUR_TEXT);
  keyboardClear();
  speakerResetCount();
  clockSetSimulated(0, 0, 0, 0);
}

void headlessEnd() { setPlatformHeadless(0); }

int headlessBeeps() { return speakerCount(); }

// Cells are stored row by row, character byte before attribute byte: with 80 columns, row 1,
// column 2 starts at byte 164.
uint8_t headlessChar(int row, int column) {
  return videoMemory[(row * VIDEO_COLUMNS + column) * 2];
}
uint8_t headlessAttr(int row, int column) {
  return videoMemory[(row * VIDEO_COLUMNS + column) * 2 + 1];
}

// Stops at the right edge, so the text can be shorter than count.
std::string headlessText(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count && column + i < VIDEO_COLUMNS; ++i) {
    text += static_cast<char>(headlessChar(row, column + i));
  }
  return text;
}

std::string headlessRowText(int row) { return headlessText(row, 0, VIDEO_COLUMNS); }
