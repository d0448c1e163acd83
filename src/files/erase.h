// Erase: a file or an empty directory or folder under the bar (at the
// Macintosh volume level, Eject of the volume), one at a time or every
// tagged file of the active pane.
#pragma once

// Erases the entry under the bar of the active pane. Unless group is set it
// first asks "Ok to Erase NAME?" (with the primary bar's Erase word, which
// reads Eject at volume level, and " subdirectory ", " folder " or
// " Volume " before the name of a directory, folder or volume); group set
// shows "Erasing NAME..." instead. PC: an Esc already typed stops it (25);
// a directory is removed (refused: 23), a file deleted (refused: 7).
// Macintosh: the item is selected and deleted through the partner, a folder
// or volume by its full path; a volume is ejected; refused: 7, 23 for a
// folder or volume; the synthetic ":" and "::" are refused with 23 and
// nothing is sent. An exchange stopped by Esc gives 25. Every failure is
// shown with showError, waiting for a key. 1 erased; 0 when the pane is
// empty or the answer was No (resultCode 0), or on failure (resultCode
// set). A failure changes nothing.
int eraseEntry(int group);

// The Group mode Erase: asks "Ok to erase tagged files?", then erases each
// tagged entry of the active pane in order without a question, clearing its
// tag; an error is shown and acknowledged and the next entry follows,
// except "Erase aborted...." (25), which stops. Then the pane is reloaded
// (all tags cleared) and barIndex put back; when the pane could not hold
// every entry, the line of leftOutText follows on the message line until a
// key is pressed.
void groupErase();
