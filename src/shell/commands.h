// The main loop's command keys: the primary table and the Group table, each
// key with its condition, the routine it runs and what the loop does
// afterwards. A new command is a new row.
#pragma once

#include "platform/keys.h"

// Group mode: nonzero while the group bar is up.
extern int groupMode;
// Set by a confirmed Quit; the loop clears it before each pass.
extern int quitConfirmed;

// Runs the key from the table of the current mode (Group or primary).
// 1 when the table has the key (whether or not its condition held), else 0.
int runCommandKey(KeyCode key);
