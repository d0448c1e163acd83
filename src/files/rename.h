// Rename: gives the file under the bar a new name, on either side.
#pragma once

// Asks "Rename  OLD  to " for the new name (at most 54 characters on the
// PC, 64 on the Macintosh; Esc or an empty name: nothing happens, 1). A PC
// name is made a legal DOS name (toTargetName: A+B.TXT becomes A-B.TXT) and
// the file renamed with DOS; the entry takes the new name and keeps its
// place in the table and its tag, then both panes are re-sorted. A
// Macintosh name is sent as typed; the folder is then listed again (tags
// cleared) with the window and bar where they were, and re-sorted. 1 done
// (the caller redraws the pane); 0 with resultCode 19 for a directory,
// folder or volume, 18 when the rename is refused (the name exists, is not
// valid), or the link's code (8, 20).
int renameCommand();
