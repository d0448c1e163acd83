#include "copy/groupcopy.h"

#include <cstring>

#include "copy/copyone.h"
#include "copy/copyscreen.h"
#include "copy/runnames.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/log.h"
#include "files/names.h"
#include "files/paneside.h"
#include "files/patterns.h"
#include "files/tagging.h"
#include "link/copyhooks.h"
#include "screen/prompts.h"
#include "screen/teletype.h"

CopyCounts lastRunCounts = {};

namespace {

int otherPane() { return activePane == PC_PANE ? MAC_PANE : PC_PANE; }

// Esc between two files: shown as "Copy aborted....", which ends the run.
int stoppedBetweenFiles() {
  if (!hookStopRequested()) return 0;
  resultCode = ERR_COPY_ABORTED;
  showError("", 0);
  return 1;
}

// Shows and counts one file's outcome; 1 when the run goes on.
int recordOutcome(CopyCounts* counts) {
  if (resultCode > 0) showError("", 0);
  countCopyOutcome(counts, resultCode);
  return copyRunGoesOn(resultCode);
}

// The summary, the other pane reloaded, the bar back; resultCode keeps the
// outcome that ended the run.
void finishRun(const CopyCounts* counts, int16_t bar) {
  lastRunCounts = *counts;
  int16_t outcome = resultCode;
  copySummary(counts);
  reloadPane(otherPane());
  barIndex = bar;
  resultCode = outcome;
}

// Wildcopy's block estimate: size / 128 + 1, also for a MacBinary stream.
uint32_t wildEstimate = 0;
void (*engineEstimateShown)(uint32_t) = nullptr;
void showWildEstimate(uint32_t) {
  if (engineEstimateShown != nullptr) engineEstimateShown(wildEstimate);
}

// The source fields of entry index when it is a file of the active pane.
int wildSource(int index, const char** name, uint32_t* size, uint16_t* date, uint16_t* time) {
  if (!isTaggable(activePane, index)) return 0;
  if (activePane == PC_PANE) {
    currentPcEntry = &pcEntries[index];
    const PcEntry& e = pcEntries[index];
    *name = e.name, *size = e.size, *date = e.date, *time = e.time;
  } else {
    const MacEntry& e = macEntries[index];
    *name = e.name, *size = e.size, *date = e.date, *time = e.time;
  }
  return 1;
}

// One matching file of Wildcopy; the outcome in resultCode. A file outside
// the Copy Date Range is refused before its progress lines.
void wildCopyFile(const char* name, uint32_t size, uint16_t date, uint16_t time) {
  resultCode = RESULT_OK;
  if (settings.copyDate != 0) {
    checkDateRange(date);
    if (resultCode != RESULT_OK) return;
  }
  char target[COPY_NAME_BYTES];
  std::strncpy(target, name, COPY_NAME_BYTES - 1);
  target[COPY_NAME_BYTES - 1] = '\0';
  // A received name is made a DOS name whole: no drive prefix of its own.
  int toPc = activePane == MAC_PANE;
  if (toPc) makeDosName(target);
  if (toPc && !makeRunNameUnique(target)) {
    resultCode = ERR_FILE_CREATE;
    return;
  }
  showReadyLine(name, target, "as ASCII, ");
  wildEstimate = size / 128 + 1;
  engineEstimateShown = copyHooks.estimateShown;
  copyHooks.estimateShown = showWildEstimate;
  if (copyNamedFile(name, target, size, date, time, !toPc) && toPc) noteRunName(target);
  copyHooks.estimateShown = engineEstimateShown;
}

}  // namespace

int copyRunGoesOn(int16_t outcome) {
  switch (outcome) {
    case RESULT_NONE:
    case RESULT_OK:
    case ERR_OUT_OF_RANGE:
    case ERR_SOURCE_OLDER:
    case ERR_TARGET_UNMODIFIED:
    case ERR_OVERWRITE_DECLINED: return 1;
    default: return 0;
  }
}

void groupCopy() {
  openProgressScreen();
  int16_t bar = barIndex;
  int pane = activePane;
  CopyCounts counts = {};
  counts.leftOut = paneLeftOut[pane];
  beginRunNames();
  for (barIndex = 0; barIndex < paneCount[pane]; ++barIndex) {
    if (pane == PC_PANE) currentPcEntry = &pcEntries[barIndex];
    uint16_t* tag = tagOf(pane, barIndex);
    if (*tag == 0) continue;
    if (stoppedBetweenFiles()) break;
    copyOneFile(1);
    if (resultCode == RESULT_OK) *tag = 0;
    if (!recordOutcome(&counts)) break;
  }
  endRunNames();
  finishRun(&counts, bar);
}

void wildCopy() {
  char pattern[PATTERN_LENGTH + 1];
  const PaneSide* side = paneSide(activePane);
  std::strcpy(pattern, side->wildDefault);
  resultCode = RESULT_NONE;
  showPrompt("Wildcopy:");
  if (!editLine(pattern, PATTERN_LENGTH) || pattern[0] == '\0') return;
  side->preparePattern(pattern);
  CopyCounts counts = {};
  counts.leftOut = paneLeftOut[activePane];
  int16_t bar = barIndex;
  openProgressScreen();
  resultCode = RESULT_OK;
  beginRunNames();
  for (barIndex = 0; barIndex < paneCount[activePane]; ++barIndex) {
    if (stoppedBetweenFiles()) break;
    const char* name = nullptr;
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    if (!wildSource(barIndex, &name, &size, &date, &time) || !side->matchPattern(name, pattern))
      continue;
    wildCopyFile(name, size, date, time);
    if (!recordOutcome(&counts)) break;
  }
  endRunNames();
  finishRun(&counts, bar);
}
