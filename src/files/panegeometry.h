// Where the two file panes stand on the main screen.
#pragma once

// Pane geometry: 20 entry rows from row 2; the PC pane from column 1, the
// Macintosh pane from column 42. The scroll window takes one more column.
constexpr int PANE_FIRST_ROW = 2;
constexpr int PANE_ROWS = 20;
constexpr int PC_PANE_COLUMN = 1;
constexpr int MAC_PANE_COLUMN = 42;
