// The main loop: each pass draws the bar, the command bar and the message
// line, reads a key and hands it to the navigation keys or to the command
// table of the mode (primary or Group). Returns when Quit is confirmed.
#pragma once

#include "platform/keys.h"
#include "shell/commands.h"

// Runs passes until the user confirms Quit.
void mainLoop();
// One pass of the loop; returns 0 once Quit is confirmed. For tests.
int mainLoopPass();
// Carries out one folded key as the pass does after reading it (command
// letter, Enter, navigation, command table). For tests.
void dispatchKey(KeyCode key);
