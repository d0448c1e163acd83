// Copying one file from the active pane to the other side: the Copy
// command's own steps (target name, prompt, progress line) and the engine
// under them, which checks, opens, copies, closes and cleans up without
// drawing (progress and questions go through link/copyhooks.h).
#pragma once
#include <cstdint>

constexpr int COPY_NAME_BYTES = 128;  // source and target name buffers
constexpr int TARGET_FIELD_LENGTH = 56;

// The Copy command on the entry under the bar (PC: currentPcEntry): the
// default target name, unless noPrompt the prompt "Copy  NAME  as  " with
// the name to edit and the progress screen, the "Ready to" line, then
// copyNamedFile. 1 copied; 0 with resultCode -1 (empty pane, a folder,
// volume or directory, the prompt cancelled or emptied: nothing shown) or
// the code of the failure.
int copyOneFile(int noPrompt);
// The progress line "Ready to send NAME as TARGET" ("receive" from the
// Macintosh pane), asciiText after "Ready to send " when convertToAscii is
// set (Copy and Wildcopy write it with two blanks and with one), the names
// bright, in the teletype area.
void showReadyLine(const char* source, const char* target, const char* asciiText);

// The engine: copies source (on the PC when fromPc, else in the current
// Macintosh folder) to target on the other side, given the source's size,
// packed DOS date and time. In order: the Copy Date Range (1), the target
// side's free space (2 when size >= it), the opens (5, or the refusals 3,
// 4, 20, 24 of an existing target), the block estimate (copyHooks), the
// copy loop of convertToAscii, the closes, the source's date and time on a
// PC target. Any failure (a failed close too) removes a Macintosh target;
// a PC target is written beside the file of its name and takes its place
// only when whole, so a failure, or a signal that ends the program, leaves
// an existing PC file as it was and no new one. With verifyCopies each copy
// is read back (copy/verify.h) and, while it differs, made again up to
// VERIFY_RECOPIES times, without the newer-only check or the overwrite
// question; then it fails with 27. 1 copied; 0 with resultCode.
int copyNamedFile(const char* source, const char* target, uint32_t size, uint16_t date,
                  uint16_t time, int fromPc);

// resultCode 0 when date passes the Copy Date Range (dateRangeOp against
// copyDate, unsigned packed dates), else 1.
void checkDateRange(uint16_t date);
// Gives a PC file (found with findOnPath) the packed DOS date and time.
void stampPcTarget(const char* name, uint16_t date, uint16_t time);
// Deletes a file on the PC (pcSide) or in the current Macintosh folder
// (current folder, select, delete: each only if the one before worked).
// 1 when deleted.
int removeFile(const char* name, int pcSide);
