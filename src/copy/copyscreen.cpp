/*
 * Gives the copy engine its teletype face and ends a run with a summary. The engine reaches the
 * first half through the function pointers in copyHooks, so setTeletypeCopyHooks must run before a
 * copy that is to draw here. A multi-file run instead feeds each resultCode to countCopyOutcome
 * and hands the totals to copySummary.
 */
#include "copy/copyscreen.h"

#include <cstdio>

#include "core/state.h"
#include "files/lists.h"
#include "files/redraw.h"
#include "link/copyhooks.h"
#include "platform/keys.h"
#include "platform/timing.h"
#include "screen/keyinput.h"
#include "screen/prompts.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"

namespace {

constexpr uint8_t SUMMARY_ATTR = 0x0F;

void ttyPutUnsigned(unsigned value) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%u", value);
  ttyPutString(digits);
}

// Nothing is erased first, so a shorter number would leave old digits behind: 99 over 100 reads
// 990.
void showBlockNumber(uint32_t blockNumber) {
  ttyPutChar('\r');
  ttyPutUnsigned(blockNumber);
}

// Empties the whole key queue rather than stopping at Esc, so keys typed during a copy don't reach
// a later prompt.
int escPolled() {
  int esc = 0;
  for (KeyCode key = pollKey(); !isNoKey(key); key = pollKey()) {
    if (key == KEY_ESC) esc = 1;
  }
  return esc;
}

void showEstimate(uint32_t blocks) {
  ttyPutChar('\r');
  ttyPutUnsigned(blocks);
  ttyPutString(" blocks");
  ttyPutChar('\n');
}

void countLine(const char* label, uint16_t count) {
  if (count == 0) return;
  ttyPutString(label);
  ttyPutUnsigned(count);
  ttyPutChar('\n');
}

}  // namespace

KeyCode askOverwrite() {
  ttyPutChar('\n');
  ttyPutString("File exists! Overwrite it? (Y/N) ");
  KeyCode key = getPromptKey();
  if (key == 'Y') ttyPutChar('\n');
  return key;
}

void setTeletypeCopyHooks() {
  copyHooks.blockStarted = showBlockNumber;
  copyHooks.stopRequested = escPolled;
  copyHooks.estimateShown = showEstimate;
  copyHooks.overwriteAnswer = askOverwrite;
}

void countCopyOutcome(CopyCounts* counts, int16_t outcome) {
  switch (outcome) {
    case RESULT_NONE: break;
    case RESULT_OK: ++counts->copied; break;
    case ERR_OUT_OF_RANGE: ++counts->outOfRange; break;
    case ERR_SOURCE_OLDER: ++counts->older; break;
    case ERR_TARGET_UNMODIFIED: ++counts->unchanged; break;
    case ERR_OVERWRITE_DECLINED: break;
    // A copy stopped by Esc midway (20) lands here and counts as failed.
    default: ++counts->failed; break;
  }
}

void showCopyCounts(const CopyCounts* counts) {
  setAttr(SUMMARY_ATTR);
  ttyPutChar('\n');
  ttyPutChar('\n');
  ttyPutUnsigned(counts->copied);
  ttyPutString(" File(s) Copied");
  // Filter refusals don't withhold the praise: 3 copied and 2 older still reads 100% Error Free,
  // while one failure drops it.
  if (counts->copied != 0 && counts->failed == 0 && counts->leftOut <= 0) {
    ttyPutString(" 100% Error Free");
  }
  ttyPutString(".");
  ttyPutChar('\n');
  if (counts->outOfRange || counts->older || counts->unchanged || counts->failed) {
    ttyPutString("Files not copied:");
    ttyPutChar('\n');
    countLine("Out of range: ", counts->outOfRange);
    countLine("Older: ", counts->older);
    countLine("Unmodified: ", counts->unchanged);
    countLine("Failed: ", counts->failed);
  }
  if (counts->leftOut > 0) {
    char line[LEFT_OUT_TEXT_BYTES];
    leftOutText(counts->leftOut, line, sizeof line);
    ttyPutString(line);
    ttyPutChar('\n');
  }
}

void copySummary(const CopyCounts* counts) {
  beep();
  showCopyCounts(counts);
  ttyPutChar('\n');
  ttyPutString("Copy complete. Press any key to continue...");
  ttyPutChar('\n');
  // Holds the summary on screen until a key comes, since clearScreen wipes it next.
  getPromptKey();
  clearScreen();
  redrawScreen();
}
