// The View command: the file under the bar read through the transfer
// streams and shown as text in the teletype area, with a key to stop and
// start the scrolling and Esc to leave.
#pragma once

// Views the file under the bar of the active pane: bytes with their top bit
// cleared, a carriage return from the Macintosh followed by a line feed;
// any key but Enter pauses or resumes, Esc ends. At the end of the file
// "Done. Press any key" waits for a key. Then the main screen is redrawn.
// A Macintosh file is read as its data fork whatever the transfer method.
// 1 done (also for an empty pane, or Esc); 0 with resultCode 21 for a
// directory, folder or volume, or the transfer streams' code when the file
// cannot be opened or read (the main loop shows it).
int viewCommand();
