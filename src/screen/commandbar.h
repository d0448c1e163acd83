// Command bars: an ordered list of command words ended by an empty word; the
// first letter of each word is its key, and commandLetter (core/state.h)
// names the word under the command cursor. Every screen with a command bar
// uses these routines with its own bar.
#pragma once
#include <cstdint>

using CommandBar = const char* const*;

// The main loop's two bars. The tenth word of primaryBar is
// primaryEraseWord, which holds "Erase" or "Eject".
extern char primaryEraseWord[6];
extern const char* primaryBar[13];
extern const char* const groupBar[12];

// 1 if key is the first letter of a word of bar, else 0.
int isCommandLetter(CommandBar bar, uint16_t key);
// Moves commandLetter to the next word (forward != 0, after the last: the
// first) or the previous one (before the first: the last). A letter that no
// word carries moves to the first word forward, the last backward.
void stepCommandCursor(CommandBar bar, int forward);
// Row 24: "CMDS: ", then each word: the one under the command cursor in
// attribute 70h, the others with the first letter bright; one blank after
// each; the rest of the row blank. A commandLetter of 0 becomes the first
// word's letter.
void drawCommandBar(CommandBar bar);
