#include "files/view.h"

#include "core/settings.h"
#include "core/state.h"
#include "files/paneside.h"
#include "files/redraw.h"
#include "files/underbar.h"
#include "link/transfer.h"
#include "platform/timing.h"
#include "screen/keyinput.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"

namespace {

const char VIEW_HINT[] =
    "             Press Any Key to Start/Stop Scrolling, <ESC> to Exit.              ";
static_assert(sizeof VIEW_HINT - 1 == 80);

constexpr uint8_t HINT_ATTR = 0x70;
constexpr uint8_t TEXT_ATTR = 0x07;
constexpr uint8_t DONE_ATTR = 0x0F;

void showViewScreen() {
  ttyClear();
  gotoRowCol(24, 0);
  setAttr(HINT_ATTR);
  putString(VIEW_HINT);
  setAttr(TEXT_ATTR);
  gotoRowCol(0, 0);
}

// Opens the file under the bar for reading. The Macintosh file comes as
// text: a view shows the data fork, never a MacBinary stream.
uint16_t openViewed(const PaneSide* side) {
  uint16_t date, time;
  underBarStamp(&date, &time);
  uint16_t method = settings.transferMethod;
  settings.transferMethod = 0;
  uint16_t handle = openTransferFile(underBarName(), TRANSFER_READ, side->transferSide, date, time);
  settings.transferMethod = method;
  return handle;
}

// Writes the file until its end (1) or Esc (0). While paused it waits for
// the next key instead of polling, which is the same to the user.
int scrollFile(uint16_t handle, const PaneSide* side) {
  int paused = 0;
  for (;;) {
    if (!paused) {
      if (transferAtEnd(handle)) return 1;
      int byte = getTransferByte(handle);
      if (byte < 0) return 1;  // a refill found the end, or failed
      char ch = static_cast<char>(byte & 0x7F);
      ttyPutChar(ch);
      if (side->crEndsLine && ch == '\r') ttyPutChar('\n');
    }
    KeyCode key = paused ? readKey() : pollKey();
    if (isNoKey(key) || key == KEY_ENTER) continue;
    if (key == KEY_ESC) return 0;
    paused = !paused;
  }
}

}  // namespace

int viewCommand() {
  resultCode = RESULT_OK;
  if (!entryUnderBar()) return 1;
  if (underBarIsFolder()) {
    resultCode = ERR_VIEW_DIRECTORY;
    return 0;
  }
  const PaneSide* side = paneSide(activePane);
  uint16_t handle = openViewed(side);
  if (transferError) return 0;
  showViewScreen();
  int reachedEnd = scrollFile(handle, side);
  int16_t readCode = transferError ? resultCode : RESULT_OK;
  closeTransferFile(handle);
  // The view only read the file: a refused close changes nothing for it,
  // and an exchange stopped by Esc is the user leaving.
  resultCode = readCode == ERR_COPY_ABORTED ? RESULT_OK : readCode;
  if (reachedEnd && resultCode == RESULT_OK) {
    ttyPutChar('\n');
    ttyPutChar('\n');
    beep();
    gotoRowCol(23, 0);
    setAttr(DONE_ATTR);
    putString("Done. Press any key");
    readKey();
  }
  redrawScreen();
  return resultCode == RESULT_OK;
}
