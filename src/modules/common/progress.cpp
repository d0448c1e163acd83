/*
 * Draws a text-mode progress bar whose state lives in file-level variables, so there is one bar at
 * a time. progressStart resets that state and draws the frame with a first dot; progressReached
 * then adds dots as input is consumed and hands back the next threshold; progressFinish fills in
 * the rest. Without a screen the bar stays inactive and the later calls draw nothing.
 */
#include "modules/common/progress.h"

#include "platform/modterm.h"

namespace {

// Columns of the marks, the first dot and the scale texts.
struct ProgressLayout {
  int leftMark;
  int firstDot;
  int rightMark;
  int scale[5];
};

constexpr ProgressLayout FIXED_LAYOUT = {16, 17, 68, {16, 28, 40, 53, 66}};
constexpr int BELOW_CURSOR_OFFSETS[5] = {0, 13, 26, 39, 50};
constexpr const char *SCALE_TEXTS[5] = {"0%", "25%", "50%", "75%", "100%"};
constexpr int SCROLL_LINES = 5;

bool active = false;
int barRow = 0;
ProgressLayout layout = FIXED_LAYOUT;
uint64_t totalSize = 0;
int steps = 0;
int dots = 0;
uint64_t threshold = 0;

void putText(int row, int column, const char *text) {
  for (; *text != 0; text++, column++) modScreenPutChar(row, column, static_cast<uint8_t>(*text));
}

void drawDot() {
  modScreenPutChar(barRow, layout.firstDot + dots, '.');
  dots++;
}

void step() {
  steps++;
  drawDot();
  // Multiplying before dividing keeps the remainder: for 120 bytes step 1 gives 2, step 2 gives 4
  // and step 50 exactly 120.
  threshold = static_cast<uint64_t>(steps) * totalSize / PROGRESS_STEPS;
}

// The bar goes on the row below the cursor; a cursor on one of the last
// three rows (22 or more on 25 rows) first scrolls the screen from row 1 on.
void placeBelowCursor() {
  int row = 0;
  int column = 0;
  int rows = modScreenRows();
  if (!modScreenCursor(&row, &column)) {
    row = rows - 1;
    column = 0;
  }
  // On 25 rows a cursor on row 22 puts the bar on row 20 and the scale on 21; from row 21 they
  // still fit, on 22 and 23.
  if (row >= rows - 3) {
    modScreenScrollUp(1, row, SCROLL_LINES);
    barRow = rows - 5;
    column = 0;
  } else {
    barRow = row + 1;
  }
  layout.leftMark = column;
  layout.firstDot = column + 1;
  layout.rightMark = column + 52;
  for (int i = 0; i < 5; i++) layout.scale[i] = column + BELOW_CURSOR_OFFSETS[i];
}

}  // namespace

void progressOff() {
  active = false;
  steps = 0;
  dots = 0;
  threshold = 0;
  totalSize = 0;
}

void progressStart(uint64_t total, int belowCursor, int fixedRow) {
  progressOff();
  totalSize = total;
  if (modScreenKind() == MODSCREEN_NONE) return;
  active = true;
  if (belowCursor) {
    placeBelowCursor();
  } else {
    barRow = fixedRow;
    layout = FIXED_LAYOUT;
  }
  modScreenPutChar(barRow, layout.leftMark, '>');
  modScreenPutChar(barRow, layout.rightMark, '<');
  for (int i = 0; i < 5; i++) putText(barRow + 1, layout.scale[i], SCALE_TEXTS[i]);
  drawDot();
  modScreenFlush();
}

uint64_t progressReached(uint64_t consumed) {
  if (!active || steps >= PROGRESS_STEPS) return PROGRESS_NONE;
  // One call adds at most one dot, even when consumed has passed several thresholds; the threshold
  // starts at 0, so the first call adds one.
  if (consumed >= threshold) {
    step();
    modScreenFlush();
  }
  return steps >= PROGRESS_STEPS ? PROGRESS_NONE : threshold;
}

void progressFinish() {
  if (!active) return;
  while (steps < PROGRESS_STEPS) step();
  modScreenFlush();
  modScreenClose();
  active = false;
}

int progressDots() { return dots; }
