// Help screens: fixed pages of text for each mode, reached with F1 or H.
// Every page is drawn on a cleared screen: headings at column 18, labels at
// column 0 in hiLightAttr, descriptions in loLightAttr one line per row, and
// a page-end prompt at row 24, column 10. Between pages Esc leaves and any
// other key goes on; after the last page any key leaves. The routines change
// no program state; the caller redraws its own screen afterwards.
#pragma once

// "Press any key to continue, [Esc] to abort..." on row 24; hides the
// cursor and reads one key: 0 for Esc, 1 for any other key.
int helpContinuePrompt();
// "Press any key to exit this menu" on row 24; reads one key.
void helpExitPrompt();

// The primary commands (4 pages) and Group mode (1 page). The main screen
// is to be redrawn afterwards (the main loop does it).
void showPrimaryHelp();
void showGroupHelp();
// The Tree command (1 page) and the Options menu (4 pages); their callers
// redraw.
void showTreeHelp();
void showOptionsHelp();
// The translator selection menu (1 page); its caller redraws.
void showTranslatorHelp();
