/*
 * Every wrapper tests its own pointer at the call, so a driver may set some hooks and leave others
 * null.
 */
#include "link/copyhooks.h"

CopyHooks copyHooks = {nullptr, nullptr, nullptr, nullptr, nullptr};

void hookBlockStarted(uint32_t blockNumber) {
  if (copyHooks.blockStarted) copyHooks.blockStarted(blockNumber);
}

int hookStopRequested() { return copyHooks.stopRequested ? copyHooks.stopRequested() : 0; }

void hookEstimateShown(uint32_t blocks) {
  if (copyHooks.estimateShown) copyHooks.estimateShown(blocks);
}

KeyCode hookOverwriteAnswer() {
  // Without a hook KEY_NONE counts as any other key: the overwrite is declined, not aborted as
  // KEY_ESC would.
  return copyHooks.overwriteAnswer ? copyHooks.overwriteAnswer() : KEY_NONE;
}

int hookWaitStopRequested() {
  return copyHooks.waitStopRequested ? copyHooks.waitStopRequested() : 0;
}
