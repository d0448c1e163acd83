// The key read of every screen with a command bar.
#pragma once

#include "platform/keys.h"

// Waits for a real key (3-second waits, skipping the pseudo-keys) and
// returns it folded: codes below 27 + 64 (Ctrl-A is A), a-z upper case.
// probeLink is 1 while the Macintosh pane is active (the main loop).
KeyCode getCommandKey(int probeLink);
