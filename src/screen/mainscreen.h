// The main screen: title (row 0), the frames with the drive and Macintosh
// fields (rows 1 and 22) around the two panes (PC in columns 1-37,
// Macintosh in 42-78, a double line at column 40), the message line (row 23)
// and the command bar (row 24). The pane rows themselves are drawn by the
// pane routines.
#pragma once

constexpr const char* PROGRAM_VERSION = "2.00";

// Blanks the screen in loLightAttr, writes the title, the primary command
// bar and the frame lines (no fields).
void drawMainFrame();
// The drive, free space and path fields of rows 1 and 22.
void drawStatusLines();
// Row 23: the creator label, the copy date, the option letters, the port and
// speed; " N of M entries listed" when the active pane leaves entries out
// (paneLeftOut); with the Macintosh pane active, the full name under the bar
// at the right end.
void drawMessageLine();
