// Changing and reloading the directory or folder of a pane, and the Log
// command that asks where to go.
#pragma once

// listPcDirectory with the path, pcDirectory <- DOS current directory,
// then redraws the drive/volume lines and the PC pane. A failed change has
// been reported by changePcDirectory; the pane still shows where DOS is. A
// current directory too deep for pcDirectory is reported (27) and left for
// the root of its drive.
void logPcDirectory(char *path);

// Checks the link and sets linkUp. Up: changes the partner's folder to the
// path ("" refreshes, ":" volume level, else a folder; a failure is shown
// with showError), lists the folder the partner is really in and redraws the
// drive/volume lines. Down: empties and blanks the Macintosh pane. Then
// redraws the pane.
void logMacFolder(const char *path);

// Before a command acts on the Macintosh pane: asks the partner for its
// current folder (08h). 1 when it is the folder the pane lists. Otherwise
// (the partner restarted or moved meanwhile) the pane is listed again
// where the partner is, and 0 is returned with resultCode 27; a request
// that fails leaves its code, the pane following the link. Shows nothing.
int macPaneIsCurrent();

// Reloads one pane without moving it; the active pane keeps its window top
// and bar index (the main loop clamps them to the new count).
void reloadPane(int pane);

// The Log command on the active pane: asks "Log to:" with the directory or
// folder under the bar as the default answer, then logs there. Esc changes
// nothing; a Macintosh path that does not fit (macFolderPath) is refused
// with 27 before anything is sent.
void logCommand();
