// Questions, error reports and typed answers on the message line (row 23).
// Tests: headlessBegin(), queue the answer keys (keyboardPushText), call
// the routine, read row 23 with headlessRowText(23).
#pragma once
#include <cstdint>

#include "core/state.h"
#include "platform/keys.h"

// Row 23 in hiLightAttr: the text and one blank; the write position and the
// (hidden) hardware cursor stay after the blank.
void showPrompt(const char* text);
// Shows the cursor, reads one key, folds it (below 27: + 64; a-z upper
// case), hides the cursor; echoes a folded key of 32-126 at the write
// position. Returns the folded key.
KeyCode getPromptKey();
// The question with " (Y/N) N", the cursor on the N; 1 only for Y (or y).
int askYesNo(const char* question);
// Reports resultCode: nothing when it is 0 (returns 1). With wait set: beep,
// then on row 23 the prefix, the message and " Press any key...", and one
// key read. With wait clear: beep, the message on its own line in the
// teletype area. Returns 0 in both forms. resultCode is kept.
int showError(const char* prefix, int wait);
// Edits buffer (holding the default answer) at the write position, up to
// maxLength characters (buffer holds maxLength + 1). Any first key but Enter
// discards the default. Enter accepts (1), Esc cancels (0; the buffer is
// then meaningless), DEL empties, Backspace or Left removes the last
// character (beep when empty), 32-126 appends while there is room. The text
// stays on the field's row: a longer one shows its end, the cursor after it.
int editLine(char* buffer, int maxLength);
// Empties the buffer, then editLine.
int editLineEmpty(char* buffer, int maxLength);
// Waits up to 3 seconds; any key but Enter ends the wait at once (it is
// consumed); Enter is swallowed and the wait goes on.
void waitKeyOrTimeout();
