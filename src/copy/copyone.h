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
// copyNamedFile; in a run of copies to the PC (copy/runnames.h) the target
// is first made unique within the run (none left: 5). 1 copied; 0 with
// resultCode -1 (empty pane, a folder, volume or directory, the prompt
// cancelled or emptied: nothing shown) or the code of the failure.
int copyOneFile(int noPrompt);
// The progress line "Ready to send NAME as TARGET" ("receive" from the
// Macintosh pane), asciiText after "Ready to send " when convertToAscii is
// set (Copy and Wildcopy write it with two blanks and with one), the names
// bright, in the teletype area.
void showReadyLine(const char* source, const char* target, const char* asciiText);

// The engine: copies source (on the PC when fromPc, else in the current
// Macintosh folder) to target on the other side, given the source's size,
// packed DOS date and time. In order: the Macintosh name's length (27 when
// the request frame cannot hold it), the Copy Date Range (1), the target
// side's free space (2 when freeSpaceRefuses), the opens (5, or the refusals 3,
// 4, 20, 24 of an existing target), the block estimate (copyHooks), the
// copy loop of convertToAscii, the closes, the source's date and time on a
// PC target. A Macintosh volume that refuses data for a file larger than
// the free space it reported at its ceiling fails with 2. Any failure (a
// failed close too) removes a Macintosh target;
// a PC target is written beside the file of its name and takes its place
// only when whole, so a failure, or a signal that ends the program, leaves
// an existing PC file as it was and no new one. With verifyCopies each copy
// is read back (copy/verify.h) and, while it differs, made again up to
// VERIFY_RECOPIES times, without the newer-only check or the overwrite
// question; then it fails with 27. 1 copied; 0 with resultCode.
int copyNamedFile(const char* source, const char* target, uint32_t size, uint16_t date,
                  uint16_t time, int fromPc);

// The most free space each side can report: the partner's 65,535
// kilobytes, the PC's 32-bit count. A figure at its ceiling means "at least
// that much".
constexpr uint32_t MAC_FREE_CEILING = 65535u * 1024;
constexpr uint32_t PC_FREE_CEILING = UINT32_MAX;

// The 128-byte blocks a copy of size bytes expects: size / 128, plus 3 for
// a MacBinary stream received from the Macintosh, plus 1 otherwise.
uint32_t copyBlockEstimate(uint32_t size, int macBinaryReceived);
// 1 when the free-space check refuses a file of size bytes for a side with
// room free bytes: size >= room, unless room stands at the side's ceiling
// (the copy is then tried, and a volume that fills fails on its own).
int freeSpaceRefuses(uint32_t size, uint32_t room, int toMac);

// resultCode 0 when date passes the Copy Date Range (dateRangeOp against
// copyDate, unsigned packed dates), else 1.
void checkDateRange(uint16_t date);
// Gives the PC file of that name (as the copy wrote it: not searched along
// PATH) the packed DOS date and time.
void stampPcTarget(const char* name, uint16_t date, uint16_t time);
// Deletes a file on the PC (pcSide) or in the current Macintosh folder
// (current folder, select, delete: each only if the one before worked).
// 1 when deleted.
int removeFile(const char* name, int pcSide);
