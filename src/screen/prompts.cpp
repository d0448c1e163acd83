/*
 * Runs the dialogue on the message line: prompts, single-key answers, error reports and an editor
 * for typed text. The routines share writePosition, so a prompt is drawn first and the answer is
 * then read or edited where it ended. Error reports take their text from resultCode, which they
 * leave unchanged.
 */
#include "screen/prompts.h"

#include <cstring>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/keyboard.h"
#include "platform/timing.h"
#include "screen/keyinput.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"

namespace {

constexpr const char* YES_NO_SUFFIX = " (Y/N) N";
constexpr const char* ERROR_TAIL = " Press any key...";
constexpr int WAIT_TENTHS = 30;
constexpr int SCREEN_COLUMNS = 80;

uint8_t lo() { return static_cast<uint8_t>(settings.loLightAttr); }
uint8_t hi() { return static_cast<uint8_t>(settings.hiLightAttr); }

// Codes outside the table, and 0, give an empty text instead of an out-of-range read.
const char* messageOf(int code) {
  return code > 0 && code < ERROR_MESSAGE_COUNT ? errorMessages[code] : "";
}

// One key of editLine; returns 1 while editing goes on.
int editKey(char* buffer, int maxLength, KeyCode key, int* accepted) {
  int length = static_cast<int>(std::strlen(buffer));
  if (key == KEY_ENTER) {
    *accepted = 1;
    return 0;
  }
  if (key == KEY_ESC) {
    *accepted = 0;
    return 0;
  }
  if (key == KEY_DEL) {
    buffer[0] = 0;
  } else if (key == KEY_LEFT || key == KEY_BACKSPACE) {
    if (length == 0) {
      beep();
    } else {
      buffer[length - 1] = 0;
    }
  } else if (key >= 32 && key <= 126 && length < maxLength) {
    buffer[length] = static_cast<char>(key);
    buffer[length + 1] = 0;
  }
  return 1;
}

// The end of the text that fits on the field's row with the cursor after
// it: a text longer than the row scrolls sideways, its start hidden, and
// never runs into the rows below.
const char* visibleTail(const char* text, uint16_t fieldStart) {
  // One cell is kept for the cursor. A field starting at row 23, column 10 has offset 3700; 3700 %
  // 160 / 2 = 10, so 69 characters fit in columns 10 to 78.
  int room = SCREEN_COLUMNS - 1 - fieldStart % (2 * SCREEN_COLUMNS) / 2;
  int length = static_cast<int>(std::strlen(text));
  return length > room ? text + (length - room) : text;
}

}  // namespace

void showPrompt(const char* text) {
  setAttr(hi());
  gotoRowCol(23, 0);
  clearToEol();
  putString(text);
  putChar(' ');
  placeCursor();
}

KeyCode getPromptKey() {
  // Needed although showPrompt placed the cursor, because askYesNo moves writePosition afterwards.
  placeCursor();
  showCursor();
  KeyCode key = foldKey(readKey());
  hideCursor();
  if (key >= 32 && key <= 126) putChar(static_cast<uint8_t>(key));
  return key;
}

int askYesNo(const char* question) {
  showPrompt(question);
  putString(YES_NO_SUFFIX);
  // Two bytes are one cell: this steps back onto the N, so the echoed answer replaces it.
  writePosition = static_cast<uint16_t>(writePosition - 2);
  return getPromptKey() == 'Y';
}

int showError(const char* prefix, int wait) {
  if (resultCode == 0) return 1;
  beep();
  if (wait) {
    gotoRowCol(23, 0);
    clearToEol();
    setAttr(lo());
    putString(prefix);
    putChar(' ');
    setAttr(hi());
    putString(messageOf(resultCode));
    setAttr(lo());
    putString(ERROR_TAIL);
    getPromptKey();
  } else {
    ttyPutChar('\n');
    setAttr(0x0F);
    ttyPutString(messageOf(resultCode));
    setAttr(0x07);
    ttyPutChar('\n');
  }
  return 0;
}

int editLine(char* buffer, int maxLength) {
  uint16_t fieldStart = writePosition;
  int accepted = 0;
  int first = 1;
  if (static_cast<int>(std::strlen(buffer)) > maxLength) buffer[maxLength] = 0;
  showCursor();
  for (;;) {
    writePosition = fieldStart;
    putString(visibleTail(buffer, fieldStart));
    placeCursor();
    // Erases what a longer text left behind; the write position stays put.
    clearToEol();
    KeyCode key = readKey();
    // Backspace as the first key therefore finds an empty buffer and beeps.
    if (first && key != KEY_ENTER) buffer[0] = 0;
    first = 0;
    if (!editKey(buffer, maxLength, key, &accepted)) break;
  }
  hideCursor();
  return accepted;
}

int editLineEmpty(char* buffer, int maxLength) {
  buffer[0] = 0;
  return editLine(buffer, maxLength);
}

void waitKeyOrTimeout() {
  uint16_t start;
  startTimer(&start);
  for (int elapsed = 0; elapsed < WAIT_TENTHS; elapsed = elapsedTenths(&start)) {
    KeyCode key = pollKey();
    if (key == KEY_ENTER || isNoKey(key)) {
      // Enter does not restart the time limit; only the remainder is waited for.
      keyboardWaitMs((WAIT_TENTHS - elapsed) * 100);
      continue;
    }
    return;
  }
}
