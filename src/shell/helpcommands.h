// The Help command of the main screen, in primary and in Group mode.
#pragma once

// The primary help pages, then the main screen redrawn.
void primaryHelpCommand();
// The Group help page, the main screen redrawn, then the group bar.
void groupHelpCommand();
