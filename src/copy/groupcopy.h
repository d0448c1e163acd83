// Copying many files in one go from the active pane to the other side:
// Wildcopy (every file whose name matches a pattern) and the group Copy
// (every tagged file). Both run in the teletype area, show each refusal or
// failure as it happens, go on past the refusals of the filters (Copy Date
// Range, Copy Newer Files Only) and a declined overwrite, stop at any other
// failure or at Esc between files, and end with the copy summary (with the
// count of entries the pane left out, if any) and the other pane reloaded,
// the bar back where it was. To the PC no file of the run replaces another
// of the same run: a later name that gives a DOS name already written gets
// one of its own (copy/runnames.h), shown on its Ready line; a name that
// was on the PC before the run follows the overwrite options.
#pragma once
#include <cstdint>

#include "copy/copyscreen.h"

// The counters of the last Wildcopy or group Copy, as its summary showed
// them; kept until the next run.
extern CopyCounts lastRunCounts;

// 1 when a run of many files goes on after a file with this outcome: copied
// (0), a counted refusal (1, 3, 4), a declined overwrite (24) or nothing
// tried (-1).
int copyRunGoesOn(int16_t outcome);

// The group Copy: copyOneFile without a prompt for each tagged entry of the
// active pane in order; a copied file loses its tag, the others keep theirs
// (the source pane is not reloaded).
void groupCopy();

// Wildcopy: "Wildcopy:" with "*.*" (PC) or "*" (Macintosh) to edit, at most
// 128 characters (Esc or an empty pattern: nothing happens, resultCode -1);
// then each file of the active pane whose name matches, within the Copy Date
// Range, under its default target name, without questions but the overwrite
// question.
void wildCopy();
