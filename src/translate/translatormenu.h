// The translator selection menu: a full screen on which the FROM and TO
// formats of X-late are picked from the translator table. The choice goes
// straight into settings.fromTranslator and .toTranslator (no cancel); the
// two indicators never rest on the same entry while the table has two.
#pragma once
#include <cstdint>

#include "screen/commandbar.h"

constexpr int TRANSLATOR_LIST_LINES = 14;
constexpr const char* NO_TRANSLATORS_TEXT = "Translator files not found or not in path";

extern const char* const translatorBar[3];
// Entry on the first list line while the menu is open.
extern int16_t translatorListTop;

// Runs the menu until Esc or Q (commandLetter H on entry). With an empty
// table: the message NO_TRANSLATORS_TEXT, a key, and back, nothing changed.
// Indexes outside the table are first moved into it (apart when it can).
// The caller redraws its own screen.
void translatorMenu();
// Moves indexes outside the table into it, apart from each other when the
// table has two entries or more.
void clampTranslatorChoice();
