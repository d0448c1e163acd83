// The critical-error box.
#include "screen/criticalerror.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "platform/dosfs.h"
#include "platform/video.h"
#include "screen/prompts.h"
#include "screen/textscreen.h"

uint16_t criticalAnswer = 0;

namespace {

// Texts by critical error code; a null entry is a code without its own text.
const char* const CRITICAL_TEXTS[] = {
    "Disk write protected",  // 0
    "Unknown unit",          // 1
    "Drive not ready",       // 2
    nullptr,                 // 3
    nullptr,                 // 4
    nullptr,                 // 5
    "Seek error",            // 6
    "Unknow media type",     // 7
    "Sector not found",      // 8
    nullptr,                 // 9
    "Write fault",           // 10
    "Read fault",            // 11
    "General failure",       // 12
};
// The critical error code indexes the table directly, so every code from 0 to 12 needs its entry,
// null or not; a dropped line would shift the later texts.
static_assert(sizeof CRITICAL_TEXTS / sizeof CRITICAL_TEXTS[0] == 13);
const char DISK_ERROR_TEXT[] = "Disk error";
const char QUESTION[] = "A)bort R)etry I)gnore ";

constexpr int BOX_TOP = 8;
constexpr int BOX_BOTTOM = 13;
constexpr int BOX_LEFT = 25;
constexpr int BOX_INSIDE = 31;  // columns between the two sides
constexpr int TEXT_COLUMN = 27;
constexpr int QUESTION_ROW = 11;
// sizeof counts the ending zero, hence the - 1: 27 + 23 - 1 = column 49, just after the question's
// last blank and inside the right side at column 57.
constexpr int ECHO_COLUMN = TEXT_COLUMN + sizeof QUESTION - 1;

// Code page 437 frame: double horizontal lines, single vertical lines.
constexpr uint8_t TOP_LEFT = 0xD5, TOP_RIGHT = 0xB8, BOTTOM_LEFT = 0xD4, BOTTOM_RIGHT = 0xBE;
constexpr uint8_t HORIZONTAL = 0xCD, VERTICAL = 0xB3;

DosCriticalHandler keptHandler = nullptr;
uint8_t fallbackSave[SCREEN_SAVE_BYTES];  // before allocateBuffers

// Draws one box row of 33 columns: left side at 25, 31 fill characters, right side at 57.
void drawRow(int row, uint8_t left, uint8_t fill, uint8_t right) {
  gotoRowCol(row, BOX_LEFT);
  putChar(left);
  for (int i = 0; i < BOX_INSIDE; ++i) putChar(fill);
  putChar(right);
}

}  // namespace

void drawCriticalBox(int code, int drive) {
  setAttr(static_cast<uint8_t>(settings.hiLightAttr));
  drawRow(BOX_TOP, TOP_LEFT, HORIZONTAL, TOP_RIGHT);
  for (int row = BOX_TOP + 1; row < BOX_BOTTOM; ++row) drawRow(row, VERTICAL, ' ', VERTICAL);
  drawRow(BOX_BOTTOM, BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT);
  gotoRowCol(10, TEXT_COLUMN);
  putString("Drive ");
  putChar(static_cast<uint8_t>('A' + drive));
  putString(": ");
  putString(criticalErrorText(code));
  gotoRowCol(QUESTION_ROW, TEXT_COLUMN);
  putString(QUESTION);
}

namespace {

// Reads keys until A, R or I; sets criticalAnswer (and clears the flag on R).
void askAnswer() {
  for (;;) {
    // Going back to the same column on each pass makes a new key overwrite the echo of a rejected
    // one.
    gotoRowCol(QUESTION_ROW, ECHO_COLUMN);  // each key is echoed after the question
    KeyCode key = getPromptKey();
    if (key == 'A') {
      criticalAnswer = DOS_ANSWER_FAIL;
      return;
    }
    if (key == 'R') {
      criticalAnswer = DOS_ANSWER_RETRY;
      criticalErrorFlag = 0;
      return;
    }
    if (key == 'I') {
      criticalAnswer = DOS_ANSWER_IGNORE;
      return;
    }
  }
}

// The entry the file services call.
int criticalEntry(int code, int drive) { return criticalErrorHandler(code & 0xFF, drive); }

}  // namespace

const char* criticalErrorText(int code) {
  // The range test must come before the table lookup. Code 3 passes it but has a null entry, and
  // code 13 fails it; both give "Disk error".
  if (code < 0 || code >= static_cast<int>(sizeof CRITICAL_TEXTS / sizeof CRITICAL_TEXTS[0]) ||
      !CRITICAL_TEXTS[code])
    return DISK_ERROR_TEXT;
  return CRITICAL_TEXTS[code];
}

// Pair each call with removeCriticalHandler: a second install in a row would keep criticalEntry
// itself and lose the handler found first.
void installCriticalHandler() { keptHandler = dosSetCriticalHandler(criticalEntry); }

void removeCriticalHandler() {
  dosSetCriticalHandler(keptHandler);
  keptHandler = nullptr;
}

int criticalErrorHandler(int code, int drive) {
  if (criticalErrorFlag != 0) return criticalAnswer;
  uint16_t row, column;
  // Cursor position, shape and cells are taken before the box is drawn, because drawing and the
  // key echo change the screen.
  getCursor(&row, &column);
  uint16_t shape = videoGetCursorShape();
  uint8_t* save = screenSaveBuffer ? screenSaveBuffer : fallbackSave;
  std::memcpy(save, videoMemory, SCREEN_SAVE_BYTES);
  // The + 1 keeps code 0 (write protected) distinct from "no error": it sets the flag to 1.
  criticalErrorFlag = static_cast<uint16_t>(code + 1);
  drawCriticalBox(code, drive);
  askAnswer();
  std::memcpy(videoMemory, save, SCREEN_SAVE_BYTES);
  setCursor(row, column);
  videoSetCursorShape(shape);
  return criticalAnswer;
}
