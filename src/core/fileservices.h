// File services several commands share: finding a file in the current
// directory or along PATH, reading and setting a file's date and time as
// packed DOS words, and saving the settings record into the program's own
// file.
#pragma once
#include <cstdint>

constexpr int CANDIDATE_BYTES = 128;  // a PATH element, "\" and the name
// The program's own file, as Save looks for it (case does not matter).
constexpr const char* PROGRAM_FILE_NAME = "ZTMAC";

// Looks for a normal file (find first, attribute 0): the name as given
// (relative to the current drive and directory), then element + "\" + name
// for each element of PATH from the left (an empty element: the root of the
// current drive). 1 with the path found in result (size bytes); 0 with
// result "". A candidate longer than 127 characters, or one that does not
// fit in result, is passed over. Leaves resultCode alone.
int findOnPath(const char* name, char* result, int size);
// Packed DOS time and date of an open file (handle of platform/dosfs.h).
// 1; 0 for a bad handle (time and date unchanged).
int getFileStamp(int handle, uint16_t* time, uint16_t* date);
// Gives an open file the packed DOS time and date; they hold through the
// close. 1; 0 for a bad handle.
int setFileStamp(int handle, uint16_t time, uint16_t date);
// Opens the file for reading, takes its time and date, closes it. 1; 0 when
// the open fails (time and date unchanged).
int readFileStamp(const char* name, uint16_t* time, uint16_t* date);
// File offset of the settings block (its marker) in the running program's
// own file, which the save writes to in the file it finds: a constant of the
// build, found once by locateSettingsBlock.
extern uint32_t settingsBlockOffset;
// Finds settingsBlockOffset: where the running record was loaded from in the
// program's own file, which must hold the marker there. 1; 0 when that file
// cannot be read or holds no marker there.
int locateSettingsBlock();
// Writes length bytes from source into the file found by findOnPath under
// name (a path of at most 79 characters), just behind the marker at offset: the marker must stand
// there. The file keeps its mode, size, date and time (a copy with the new bytes replaces it, since
// a running program cannot be written in place). 1; 0 with resultCode 22 (not found, read-only, no
// marker at offset, or any write failure), the file unchanged.
int saveSettings(const char* name, uint32_t offset, const void* source, int length);
// Saves the current settings words: into the program file found under
// PROGRAM_FILE_NAME when that file is the user's own and may be written
// (saveSettings with settingsBlockOffset and the 36 bytes from baudCode on;
// the per-user record is then removed), else into the per-user record of
// platform/install.h. 1; 0 with resultCode 22 (also when the program file
// found is another build, whose block lies elsewhere).
int saveSettingsRecord();
// Puts the per-user record, when there is one and every word of it is in
// range, in place of the program file's record. 1 when it did; 0 with the
// settings unchanged.
int loadUserSettings();
