// The navigation keys of the panes: bar movement, window jumps and the
// switch between the panes. The main loop offers every key here first.
#pragma once

// If key is a navigation key, removes the bar from its old row
// (previousBarIndex in previousPane), carries out the key's step on the
// active pane and returns 1; the main loop draws the bar on its next pass.
// Any other key: returns 0 and changes nothing.
int navigationKey(int key);
