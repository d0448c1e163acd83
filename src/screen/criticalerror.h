// The DOS critical-error handler: when a disk call meets an error DOS cannot
// handle (no disk in the drive, a write-protected disk, a bad sector), a
// framed box over the screen names the drive and the error and asks
// "A)bort R)etry I)gnore "; the answer goes back to the file services
// (platform/dosfs.h). The screen and the hardware cursor are restored
// exactly; the write position and current attribute stay as the box left
// them. Ctrl-Break is not handled here: keys come through the keyboard
// services, where Ctrl-Break is KEY_BREAK, and the break setting is left as
// it was.
#pragma once
#include <cstdint>

#include "core/state.h"  // criticalErrorFlag

// Answer given for the last critical error: 0 ignore, 1 retry, 3 fail.
extern uint16_t criticalAnswer;

// Installs the handler with the file services, keeping the one found.
void installCriticalHandler();
// Puts the kept handler back.
void removeCriticalHandler();
// The dialogue for critical error code (low byte) on drive (0 = A).
// While criticalErrorFlag is set, returns criticalAnswer without asking.
// Otherwise saves the screen into screenSaveBuffer, sets the flag to
// code + 1, draws the box and reads keys (getPromptKey) until A (3, fail),
// R (1, retry; the flag is cleared) or I (0, ignore); other keys are echoed
// after the question. Restores screen and cursor; returns the answer.
int criticalErrorHandler(int code, int drive);
// Draws the box of the dialogue for code and drive in hiLightAttr: the
// frame over rows 8-13, columns 25-57, "Drive X: " and the text on row 10,
// the question on row 11: what criticalErrorHandler shows before it reads
// the answer.
void drawCriticalBox(int code, int drive);
// The text shown for a critical error code ("Disk error" for codes without
// their own text).
const char* criticalErrorText(int code);
