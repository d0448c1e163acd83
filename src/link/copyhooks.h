// The seams between the copy engine and the program that drives it. The
// transfer streams, the copy loops and the copy of one file never draw and
// never read the keyboard themselves: they report progress, ask whether to
// stop and ask the overwrite question through these hooks. ztmac sets them
// to its teletype writes and key polls (copy/copyscreen.h); another driver
// sets its own. A hook left null does nothing: no progress is shown, a stop
// is never asked for, and an existing target is not overwritten.
#pragma once
#include <cstdint>

#include "platform/keys.h"

struct CopyHooks {
  // The copy loops, once per 128 bytes, before the block: the number of the
  // 128-byte block now being copied (1 for the first), counted in full:
  // 32 bits hold the blocks of any file the link can carry.
  void (*blockStarted)(uint32_t blockNumber);
  // The copy loops, right after blockStarted: 1 when the operator asked to
  // stop (the copy then ends with resultCode 20 "Copy aborted....").
  int (*stopRequested)();
  // The copy of one file, after both files are open: the number of
  // 128-byte blocks it expects to move.
  void (*estimateShown)(uint32_t blocks);
  // The open of a target that exists, with confirm-overwrite on: returns
  // the answer folded to upper case ('Y' goes on; KEY_ESC aborts; any
  // other key declines).
  KeyCode (*overwriteAnswer)();
  // The link's waits for the partner, where they look for Esc: 1 when the
  // program was asked to stop (the wait then ends as Esc ends it, with
  // resultCode 20).
  int (*waitStopRequested)();
};

extern CopyHooks copyHooks;

// The hooks called safely (a null hook does its nothing).
void hookBlockStarted(uint32_t blockNumber);
int hookStopRequested();
void hookEstimateShown(uint32_t blocks);
KeyCode hookOverwriteAnswer();
int hookWaitStopRequested();
