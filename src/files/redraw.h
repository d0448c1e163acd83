// Redrawing the whole main screen after a full-screen command.
#pragma once

// drawMainFrame, drawStatusLines, then both panes (PC first).
void redrawScreen();
