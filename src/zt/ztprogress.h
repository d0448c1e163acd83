// The progress of zt on standard error: on a terminal (and without --quiet)
// one line per file, redrawn in place (name, bytes, percentage, rate, time
// left), and a total at the end; otherwise nothing. Ctrl-C is the engine's
// stop request in both cases.
#pragma once
#include <cstdint>

// Sets the copy hooks; show: 1 to draw the bar.
void progressSetUp(int show);
// A file is about to move: its name as shown and its expected size.
void progressBegin(const char* name, uint64_t size);
// The file's move ended: moved 1 (bytes written) leaves its finished line, 0 clears it.
void progressEnd(int moved, uint64_t bytes);
// The total line: files and bytes moved since progressSetUp.
void progressTotal();
