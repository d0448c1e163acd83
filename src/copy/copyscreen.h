// ztmac's screens of a copy: the hooks of the copy engine as teletype writes
// and key polls, and the copy summary.
#pragma once
#include <cstdint>

#include "platform/keys.h"

// Sets copyHooks (link/copyhooks.h) to ztmac's forms: each block number
// written over the last at the start of the progress line; Esc read with
// pollKey (other keys discarded); the estimate as "N blocks" on its own
// line; the overwrite question "File exists! Overwrite it? (Y/N) " on a new
// line, the key echoed.
void setTeletypeCopyHooks();
// The overwrite question of setTeletypeCopyHooks, also asked by X-late:
// the key folded to upper case ('Y' to overwrite).
KeyCode askOverwrite();

// The counters of a copy command, one per outcome that is counted.
struct CopyCounts {
  uint16_t copied;
  uint16_t outOfRange;  // resultCode 1
  uint16_t older;       // 3
  uint16_t unchanged;   // 4
  uint16_t failed;      // any other failure but a declined overwrite (24)
  int32_t leftOut;      // entries of the source directory or folder the pane could not hold
};

// Counts one file's outcome (resultCode) into counts.
void countCopyOutcome(CopyCounts* counts, int16_t outcome);
// The lines of the summary in the teletype area, in attribute 0Fh: "N
// File(s) Copied" (with " 100% Error Free" when files were copied, none
// failed and no entry was left out) and ".", the lines of the files not
// copied (out of range, older, unmodified, failed) when there are any, then
// the line of leftOutText for entries left out of the pane.
void showCopyCounts(const CopyCounts* counts);
// The summary: beep, showCopyCounts, "Copy complete. Press any key to
// continue...", a key; then the main screen redrawn.
void copySummary(const CopyCounts* counts);
