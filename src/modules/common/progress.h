// The progress display of a module: a bar of up to 51 dots between ">" and
// "<", and a scale (0%, 25%, 50%, 75%, 100%) on the row below. The first
// dot stands at once; each of the 50 steps adds one when the input consumed
// reaches the next fiftieth of the input's size. Drawn on the module's
// screen (platform/modterm.h) without changing the screen's colours.
#pragma once

#include <cstdint>

constexpr int PROGRESS_STEPS = 50;
constexpr int PROGRESS_READER_ROW = 10;  // fixed rows, so that both bars fit one screen
constexpr int PROGRESS_WRITER_ROW = 19;
constexpr uint64_t PROGRESS_NONE = UINT64_MAX;

// Draws the display for an input of total bytes: with belowCursor on the two
// rows below the cursor (scrolling the screen up by 5 lines first when the
// cursor is too low for them), else at fixedRow, columns 16-68.
void progressStart(uint64_t total, int belowCursor, int fixedRow);
// No display for this run ("/N"): nothing is drawn, no dot counted.
void progressOff();
// Called by the input with the bytes consumed so far: adds a dot if it is due.
// Returns the count at which the next dot is due, PROGRESS_NONE when none is.
uint64_t progressReached(uint64_t consumed);
// Adds the dots still missing to the 50 steps and ends the drawing.
void progressFinish();
// Dots drawn so far (0 when no display was started).
int progressDots();
