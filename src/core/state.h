// The main program's shared state: the pane and command-bar state of the
// main loop, the paths and free space the screen shows, the result of the
// last command, and the four buffers taken at start-up.
//
// Pane numbers: 0 is the Macintosh pane, 1 the PC pane; the per-pane arrays
// are indexed by them. Tests set these globals directly; call
// allocateBuffers() before using the four buffers.
#pragma once
#include <cstdint>

#include "core/entries.h"

constexpr int MAC_PANE = 0;
constexpr int PC_PANE = 1;
constexpr int PATH_BYTES = 256;

constexpr int PC_ENTRIES_BYTES = 13312;   // 512 x 26
constexpr int MAC_ENTRIES_BYTES = 38912;  // 512 x 76
constexpr int TRANSFER_BUFFER_BYTES = 32768;
constexpr int SCREEN_SAVE_BYTES = 4000;
static_assert(PC_ENTRIES_BYTES == MAX_ENTRIES * sizeof(PcEntry));
static_assert(MAC_ENTRIES_BYTES == MAX_ENTRIES * sizeof(MacEntry));

// Result of the last command: 0 success, > 0 an index of errorMessages
// (core/messages.h), -1 the command never reached an operation (nothing to
// report). The values, in the order of the message table:
constexpr int16_t RESULT_NONE = -1;
constexpr int16_t RESULT_OK = 0;
constexpr int16_t ERR_OUT_OF_RANGE = 1;  // not within the time frame
constexpr int16_t ERR_DISK_FULL = 2;
constexpr int16_t ERR_SOURCE_OLDER = 3;
constexpr int16_t ERR_TARGET_UNMODIFIED = 4;
constexpr int16_t ERR_FILE_CREATE = 5;
constexpr int16_t ERR_MAC_NOT_READY = 6;
constexpr int16_t ERR_READ_ONLY = 7;
constexpr int16_t ERR_COMMUNICATION = 8;
constexpr int16_t ERR_BLOCK_TRANSFER = 9;
constexpr int16_t ERR_FILE_READ = 10;
constexpr int16_t ERR_FILE_WRITE = 11;
constexpr int16_t ERR_FILE_CLOSE = 12;
constexpr int16_t ERR_VOLUME_LEVEL = 13;
constexpr int16_t ERR_NO_DIRECTORY = 14;
constexpr int16_t ERR_DIRECTORY_EXISTS = 15;
constexpr int16_t ERR_DIRECTORY_CREATE = 16;
constexpr int16_t ERR_NO_FILES = 17;
constexpr int16_t ERR_RENAME = 18;
constexpr int16_t ERR_RENAME_DIRECTORY = 19;
constexpr int16_t ERR_COPY_ABORTED = 20;
constexpr int16_t ERR_VIEW_DIRECTORY = 21;
constexpr int16_t ERR_SETTINGS_NOT_SAVED = 22;
constexpr int16_t ERR_NOT_EMPTY = 23;
constexpr int16_t ERR_OVERWRITE_DECLINED = 24;  // no text
constexpr int16_t ERR_ERASE_ABORTED = 25;
constexpr int16_t ERR_UNUSED_26 = 26;     // no text
constexpr int16_t ERR_TOO_LONG = 27;      // a path or name that does not fit, refused whole
constexpr int16_t ERR_PANE_CHANGED = 28;  // the partner is not in the folder the pane lists
constexpr int ERROR_MESSAGE_COUNT = 29;
extern int16_t resultCode;

extern uint16_t activePane;              // pane with the bar cursor; starts 1 (PC)
extern uint16_t previousPane;            // activePane before the last key
extern int16_t barIndex;                 // entry under the bar cursor
extern int16_t previousBarIndex;         // barIndex before the last key
extern int16_t paneTop[2];               // first entry shown, per pane
extern int16_t paneCount[2];             // entries listed, per pane
extern int16_t paneSavedBar[2];          // bar index remembered, per pane
extern int32_t paneLeftOut[2];           // entries the directory or folder holds beyond the table
extern uint16_t linkUp;                  // nonzero while the partner answers
extern uint8_t commandLetter;            // first letter of the word under the command cursor
extern uint16_t exceptionListRequested;  // set by the /E switch
extern char startDirectory[PATH_BYTES];  // drive and directory at start-up
extern char pcDirectory[PATH_BYTES];     // "C:\PATH" of the PC pane
extern char macPath[PATH_BYTES];         // "Volume:Folder:", empty at volume level
// The partner's folder path was longer than macPath holds: macPath is only
// its end, for the path row, and names no folder (nothing is built on it).
extern uint16_t macPathCut;
extern char macPaneFolder[PATH_BYTES];  // macPath when the Macintosh pane was listed
extern uint32_t pcFreeBytes;
// The same in kilobytes for the screen, past 32 bits the disk's own count
// (at most 99,999,999, which then means at least that).
extern uint32_t pcFreeKilobytes;
extern uint32_t macFreeBytes;
extern PcEntry* currentPcEntry;  // the PC entry a PC-side command works on
// 0 when no critical error is pending; else the code + 1 of the last one
// (set by the critical-error dialogue, screen/criticalerror.h). Read and
// cleared by the PC directory change, read by the transfer streams,
// cleared by the free-space query and at every main-loop key read.
extern uint16_t criticalErrorFlag;

// The four buffers (null until allocateBuffers).
extern PcEntry* pcEntries;         // MAX_ENTRIES records
extern MacEntry* macEntries;       // MAX_ENTRIES records
extern uint8_t* transferBuffer;    // TRANSFER_BUFFER_BYTES
extern uint8_t* screenSaveBuffer;  // SCREEN_SAVE_BYTES

// Takes the four buffers in the order above (those already taken are
// kept). 1 when all are there; 0 when one cannot be had (the later ones are
// then not taken).
int allocateBuffers();
