#include "screen/mainscreen.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "screen/commandbar.h"
#include "screen/textscreen.h"

namespace {

constexpr uint8_t DOUBLE_HORIZONTAL = 0xCD;
constexpr uint8_t DOUBLE_VERTICAL = 0xBA;
constexpr uint8_t DOUBLE_T_DOWN = 0xCB;
constexpr uint8_t DOUBLE_T_UP = 0xCA;
constexpr int PATH_FIELD = 36;  // cells of a path field and its line
constexpr const char* TITLE = "ZANTOR Mac  V(";
constexpr const char* NOTICE = ") for Linux terminals and serial ports";

constexpr const char* DATE_OPERATORS[6] = {"= ", "> ", "< ", ">=", "<=", "<>"};
constexpr const char* BAUD_TEXTS[4] = {"57600 ", "38400 ", "19200 ", " 9600 "};

struct OptionLetter {
  char letter;
  const uint16_t SettingsBlock::*word;
};
constexpr OptionLetter OPTION_LETTERS[6] = {
    {'M', &SettingsBlock::transferMethod}, {'I', &SettingsBlock::convertIntlChars},
    {'C', &SettingsBlock::convertCrLf},    {'A', &SettingsBlock::convertToAscii},
    {'N', &SettingsBlock::copyNewerOnly},  {'O', &SettingsBlock::confirmOverwrite},
};

uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }
uint8_t hi() { return static_cast<uint8_t>(settings.hiLightAttr); }

void putRepeated(uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) putChar(ch);
}

constexpr uint32_t NINE_DIGITS = 999999999;

// A free byte count in its 9 columns; one of ten digits (a host disk) is
// shown in whole kilobytes with a "K", so the field keeps its width.
void putFreeBytes(uint32_t bytes) {
  if (bytes <= NINE_DIGITS) {
    putNumberRight(bytes, 9);
  } else {
    putNumberRight(bytes / 1024, 8);
    putChar('K');
  }
}

// The PC's free space: past nine digits its kilobytes, which go on past
// the 32 bits of the byte figure.
void putPcFreeSpace() {
  if (pcFreeBytes <= NINE_DIGITS) {
    putNumberRight(pcFreeBytes, 9);
  } else {
    putNumberRight(pcFreeKilobytes, 8);
    putChar('K');
  }
}

// When the active pane could not hold every entry of its directory or
// folder: " N of M entries listed" (the synthetic ":" and "::" not counted).
void drawListedCount() {
  int32_t leftOut = paneLeftOut[activePane];
  if (leftOut <= 0) return;
  int32_t listed = paneCount[activePane];
  if (activePane == MAC_PANE && macPath[0] != '\0') listed -= 2;
  char text[48];
  std::snprintf(text, sizeof text, " %ld of %ld entries listed", static_cast<long>(listed),
                static_cast<long>(listed + leftOut));
  setAttr(lo());
  putString(text);
  setAttr(hi());
}

void drawFrameLine(int row, uint8_t junction) {
  gotoRowCol(row, 0);
  putRepeated(DOUBLE_HORIZONTAL, 80);
  gotoRowCol(row, 40);
  putChar(junction);
}

void drawPcFields() {
  gotoRowCol(1, 5);
  setAttr(hi());
  putString(" MS-DOS Drive (");
  setAttr(lo());
  putChar(static_cast<uint8_t>(pcDirectory[0]));
  putChar(':');
  setAttr(hi());
  putChar(')');
  setAttr(lo());
  putPcFreeSpace();
  setAttr(hi());
  putString(" Free ");

  // The path is written whole; one longer than 36 runs on to the right (the
  // Macintosh field then overwrites it from column 42), but never past the
  // end of the row. The frame up to column 41 is drawn again behind a
  // shorter one, where a longer path may have stood before.
  gotoRowCol(22, 1);
  putChar(' ');
  setAttr(lo());
  int length = static_cast<int>(strnlen(pcDirectory, PATH_BYTES));
  int room = 80 - 2;  // columns 2-79
  for (int i = 0; i < length && i < room; ++i) putChar(static_cast<uint8_t>(pcDirectory[i]));
  if (length < room) putChar(' ');
  setAttr(hi());
  putRepeated(DOUBLE_HORIZONTAL, PATH_FIELD - length);
  for (int column = writePosition % 160 / 2; column >= 39 && column <= 41; ++column) {
    putChar(column == 40 ? DOUBLE_T_UP : DOUBLE_HORIZONTAL);
  }
}

void drawMacFields() {
  gotoRowCol(1, 47);
  setAttr(hi());
  putString(" Macintosh ");
  setAttr(lo());
  putFreeBytes(macFreeBytes);
  setAttr(hi());
  putString(" Free ");

  gotoRowCol(22, 42);
  int length = static_cast<int>(std::strlen(macPath));
  const char* text = macPath;
  if (length <= PATH_FIELD) {
    putChar(' ');
  } else {
    // Shortened: from the first colon in the last 36 characters, after a "+".
    text = std::strchr(macPath + length - PATH_FIELD, ':');
    if (text == nullptr) text = macPath + length - PATH_FIELD;
    putChar('+');
  }
  int shown = static_cast<int>(std::strlen(text));
  if (shown > 0 && text[shown - 1] == ':') --shown;
  setAttr(lo());
  for (int i = 0; i < shown; ++i) putChar(static_cast<uint8_t>(text[i]));
  putChar(' ');
  setAttr(hi());
  putRepeated(DOUBLE_HORIZONTAL, PATH_FIELD - shown);
}

// The full name of the Macintosh entry under the bar, ending at column 78.
void drawNameUnderBar() {
  if (activePane != MAC_PANE || paneCount[MAC_PANE] < 1 || macEntries == nullptr) return;
  if (barIndex < 0 || barIndex >= paneCount[MAC_PANE]) return;
  const char* name = macEntries[barIndex].name;
  int length = static_cast<int>(strnlen(name, sizeof macEntries[barIndex].name - 1));
  int written = length;
  if (length >= 3 && name[length - 1] == ':') --written;
  gotoRowCol(23, 79 - length);
  setAttr(lo());
  for (int i = 0; i < written; ++i) putChar(static_cast<uint8_t>(name[i]));
}

}  // namespace

void drawMainFrame() {
  setAttr(lo());
  for (int row = 0; row < 25; ++row) {
    gotoRowCol(row, 0);
    clearToEol();
  }
  gotoRowCol(0, 0);
  setAttr(hi());
  putString(TITLE);
  putString(PROGRAM_VERSION);
  putString(NOTICE);
  gotoRowCol(0, 73);
  setAttr(lo());
  putRepeated(' ', 7);
  drawCommandBar(primaryBar);
  setAttr(hi());
  drawFrameLine(1, DOUBLE_T_DOWN);
  drawFrameLine(22, DOUBLE_T_UP);
  for (int row = 2; row <= 21; ++row) {
    gotoRowCol(row, 40);
    putChar(DOUBLE_VERTICAL);
  }
}

void drawStatusLines() {
  drawPcFields();
  drawMacFields();
}

void drawMessageLine() {
  gotoRowCol(23, 0);
  setAttr(hi());
  putChar(' ');
  if (settings.creatorIndex != 0 && settings.creatorIndex < CREATOR_COUNT) {
    putString(creatorTable[settings.creatorIndex].label);
  }
  if (settings.copyDate != 0) {
    putString(DATE_OPERATORS[settings.dateRangeOp < 6 ? settings.dateRangeOp : 0]);
    putChar(' ');
    formatCopyDate();
    putString(copyDateText);
    putChar(' ');
  }
  for (const OptionLetter& option : OPTION_LETTERS) {
    if (settings.*option.word != 0) putChar(static_cast<uint8_t>(option.letter));
  }
  putString(" COM");
  putUnsigned(static_cast<uint16_t>(settings.commPort + 1));
  putString(": ");
  putString(BAUD_TEXTS[settings.baudCode & 3]);
  drawListedCount();
  clearToEol();
  drawNameUnderBar();
}
