// The entry under the bar of the active pane, as View, Erase and Rename see
// it: pcEntries or macEntries at barIndex.
#pragma once
#include <cstdint>

// 1 when the active pane has an entry at barIndex (0 for an empty pane).
int entryUnderBar();
// 1 when that entry is a PC directory (attr exactly 10h) or a Macintosh
// folder or volume (kind ":" or "!"). Call only after entryUnderBar.
int underBarIsFolder();
// The name of that entry; its packed DOS date and time.
const char* underBarName();
void underBarStamp(uint16_t* date, uint16_t* time);
