// DOS file services on the host file system.
//
// Principles of operation. Drives A to G (numbers 0 to 6) are host folders:
// C: is the host root "/" unless ZTMAC_DRIVE_C names another folder, and
// ZTMAC_DRIVE_A ... ZTMAC_DRIVE_G map further drives; a letter without a
// folder is an invalid drive. Each drive keeps its own current directory;
// at start-up the current drive and directory are the host's working
// directory (the mapped drive whose folder holds it, C: at its root when
// none does). The host process follows the current directory of the current
// drive (chdir), so child programs start where the DOS side stands.
//
// Names. The DOS side sees 8.3 names: a host name that is a valid 8.3 name
// is shown upper-cased; any other gets a stable alias (blanks and extra dots
// dropped, characters a DOS name cannot hold as "_", the first six
// characters of the base, "~" and a number in sorted host order among the
// names that share those six characters, "." and the first three characters
// after the last dot: "Annual Report.text" is ANNUAL~1.TEX). A host name
// that is valid 8.3 but clashes case-insensitively with an earlier one gets
// an alias too. A name is resolved back by its DOS name first, then by its
// exact host name, then case-insensitively; so host names work as well.
// A name or alias costs the same in a directory of any size once the
// directory has stood unchanged for a few seconds (an index of the last few
// directories used, set aside by any change); until then it is read. A new
// file or directory gets exactly the name it was created with. Names
// beginning with "." carry the hidden attribute 02h. ".." above a drive's
// root is refused (error 3).
//
// Paths. "X:" selects a drive, "\" separates names ("/" too); a path
// without "X:" is on the current drive, relative to its current directory
// unless it starts with "\". A path that holds "/" but neither "\" nor a
// drive is a host path, taken literally (relative to the host's working
// directory, which is the current DOS directory).
//
// Errors. Every routine returns 1 on success and 0 on failure, leaving the
// DOS error code in dosError (1 invalid function, 2 file not found, 3 path
// not found, 4 too many open files, 5 access denied, 6 invalid handle, 12
// invalid access code, 15 invalid drive, 16 the current directory, 17 not
// the same drive, 18 no more files; 19 + n after a failed critical error n,
// the extended error DOS gives for it). A failed call leaves the file system as it was.
//
// Critical errors. A host error that DOS raises as a critical error (EROFS:
// 0 "write protected"; ENOMEDIUM or a drive folder that is missing: 2 "drive
// not ready"; EIO: 11 read fault, 10 write fault, 12 general failure) goes to
// the installed handler with the critical code and the drive (0 = A). Its
// answer is obeyed: retry (1) repeats the call; fail (3) fails it with error
// 19 + code; ignore (0) lets a write report the bytes it moved before the
// error (a short write, so nothing counts as written that was not), a close
// or a free-space query succeed (no free space), and fails every other call
// as fail does, since it cannot produce a result: a read included, where
// reporting no bytes would pass for the end of the file. Without a handler,
// fail.
#pragma once
#include <cstdint>

constexpr int DOS_DRIVES = 7;       // A to G
constexpr int DOS_NAME_BYTES = 13;  // 8.3 name and NUL

// Attribute bits.
constexpr uint8_t DOS_ATTR_READONLY = 0x01;
constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;
constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;
constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;

// Access modes of dosOpen.
constexpr int DOS_OPEN_READ = 0;
constexpr int DOS_OPEN_WRITE = 1;
constexpr int DOS_OPEN_READWRITE = 2;

// Origins of dosSeek.
constexpr int DOS_SEEK_START = 0;
constexpr int DOS_SEEK_CURRENT = 1;
constexpr int DOS_SEEK_END = 2;

// DOS error codes left in dosError.
constexpr uint16_t DOS_ERR_FUNCTION = 1;
constexpr uint16_t DOS_ERR_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_ERR_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_ERR_TOO_MANY_FILES = 4;
constexpr uint16_t DOS_ERR_ACCESS_DENIED = 5;
constexpr uint16_t DOS_ERR_INVALID_HANDLE = 6;
constexpr uint16_t DOS_ERR_INVALID_ACCESS = 12;
constexpr uint16_t DOS_ERR_INVALID_DRIVE = 15;
constexpr uint16_t DOS_ERR_CURRENT_DIRECTORY = 16;
constexpr uint16_t DOS_ERR_NOT_SAME_DEVICE = 17;
constexpr uint16_t DOS_ERR_NO_MORE_FILES = 18;
constexpr uint16_t DOS_ERR_CRITICAL_BASE = 19;  // + critical error code

// Critical error codes passed to the handler (as DOS passes them).
constexpr int DOS_CRIT_WRITE_PROTECTED = 0;
constexpr int DOS_CRIT_UNKNOWN_UNIT = 1;
constexpr int DOS_CRIT_NOT_READY = 2;
constexpr int DOS_CRIT_SEEK = 6;
constexpr int DOS_CRIT_UNKNOWN_MEDIA = 7;
constexpr int DOS_CRIT_SECTOR_NOT_FOUND = 8;
constexpr int DOS_CRIT_WRITE_FAULT = 10;
constexpr int DOS_CRIT_READ_FAULT = 11;
constexpr int DOS_CRIT_GENERAL_FAILURE = 12;

// Answers of a critical-error handler.
constexpr int DOS_ANSWER_IGNORE = 0;
constexpr int DOS_ANSWER_RETRY = 1;
constexpr int DOS_ANSWER_FAIL = 3;

// The DOS error code of the last failed call.
extern uint16_t dosError;

// The find record (the disk transfer area of find first / find next).
struct DosFindRecord {
  int search;                 // the enumeration this record continues; internal
  uint32_t generation;        // internal
  uint8_t attr;               // attribute byte of the entry
  uint16_t time;              // packed DOS time of the entry
  uint16_t date;              // packed DOS date of the entry
  uint32_t size;              // size in bytes (0 for a directory; 4 GiB and more: FFFFFFFFh)
  char name[DOS_NAME_BYTES];  // DOS name, NUL-terminated
};

// Free space as DOS reports it; the free byte count of the three words
// stays below 2^31. freeBytes is the host's own count in full, for a caller
// that must not refuse a file the disk can hold.
struct DosFreeSpace {
  uint16_t sectorsPerCluster;
  uint16_t bytesPerSector;
  uint16_t freeClusters;
  uint16_t totalClusters;
  uint64_t freeBytes;
};

// --- Drives and directories -------------------------------------------

// (Re)reads the drive mapping from the environment and takes the host's
// working directory as current drive and directory; closes every handle and
// ends every enumeration. Runs by itself on first use; tests call it after
// changing ZTMAC_DRIVE_x or the working directory.
void dosInitDrives();
// 1 if the drive (0 = A) is mapped to a host folder.
int dosDriveMapped(int drive);
// The host folder of a mapped drive (0 = A), or "" for an unmapped one.
const char* dosDriveFolder(int drive);
// The current drive, 0 = A.
int dosCurrentDrive();
// Makes the drive (0 = A) current. 1; 0 with error 15 for an unmapped
// drive, which leaves the current drive unchanged.
int dosSelectDrive(int drive);
// The number of drive letters DOS offers (A to G: 7).
int dosDriveCount();
// Current directory of a drive (0 = current, 1 = A) in DOS form without the
// drive and the leading "\" ("" at the root; "WORK\SRC" below it), into buf
// of size bytes. 0 with error 15 (unmapped drive) or 3 (does not fit; buf
// then holds "").
int dosGetCurrentDir(int drive, char* buf, int size);
// Changes the current directory of the drive the path names (not the
// current drive). 0 with error 3 when the directory does not exist.
int dosChangeDir(const char* path);
// Makes a directory. 0 with error 5 when the name exists, 3 when its parent
// does not.
int dosMakeDir(const char* path);
// Removes an empty directory. 0 with error 3 (not found), 5 (not empty, or
// a root), 16 (the current directory of a drive).
int dosRemoveDir(const char* path);
// For a scan of a drive's directory tree: 1 when the last name of path is
// a directory of its own on the host file system of its drive's folder, so
// that a scan may enter it; 0 for a symbolic link (which may lead back up
// or off the drive), the mount point of another file system (/proc, /sys
// with C: at "/"), or a path that is not a directory (error 3).
int dosScanMayEnter(const char* path);
// Free space of a drive (0 = current, 1 = A). 0 with error 15 for an
// unmapped drive (where DOS answers FFFFh).
int dosGetFreeSpace(int drive, DosFreeSpace* space);
// The DOS form of a disk's size and free bytes: 512-byte sectors, the
// smallest cluster (1 to 64 sectors) that numbers the disk in 16 bits, both
// counts clamped to 65535, so free bytes stay below 2^31; freeBytes as given.
void dosFreeSpaceFromBytes(uint64_t totalBytes, uint64_t freeBytes, DosFreeSpace* space);

// --- Finding files ------------------------------------------------------

// Find first: the first entry matching the pattern's last name (wild cards
// "*" and "?" on the DOS names, as DOS matches them; a name without wild
// cards also matches its exact host name) with the search attribute:
// normal files always, hidden (02h), system (04h) and directory (10h)
// entries only when their bits are in attr. "." and ".." come first in a
// subdirectory. 0 with error 2 (no match) or 3 (path not found).
int dosFindFirst(const char* pattern, uint8_t attr, DosFindRecord* record);
// Find next: the next match of the enumeration the record belongs to.
// 0 with error 18 at the end (the record is left as it was).
int dosFindNext(DosFindRecord* record);

// --- Files --------------------------------------------------------------

// Creates a file (or truncates the existing one), open for reading and
// writing; attr 01h makes it read-only once closed. handle > 0 on success.
// 0 with error 3 (path), 4 (no free handle), 5 (a directory or a read-only
// file of that name, or a name DOS cannot create).
int dosCreate(const char* name, uint8_t attr, int* handle);
// Opens an existing regular file in mode DOS_OPEN_READ, _WRITE or
// _READWRITE, never waiting. 0 with error 2 (not found, or no longer a
// regular file: a FIFO or device put in its place), 3 (path), 4, 5 (a
// directory, or writing a read-only file), 12 (another mode).
int dosOpen(const char* name, int mode, int* handle);
// Reads up to count bytes; *got is 0 at the end of the file. 0 with error 5
// or 6.
int dosRead(int handle, void* buffer, uint32_t count, uint32_t* got);
// Writes count bytes; *written is less than count when the disk is full
// (still a success, as on DOS). A count of 0 cuts the file at the current
// position. 0 with error 5 (also a host write that stores nothing; *written
// holds what was stored before it) or 6.
int dosWrite(int handle, const void* buffer, uint32_t count, uint32_t* written);
// Moves the file position by offset from origin (DOS_SEEK_*); *position is
// the new position from the start. 0 with error 1 (before the start), 6.
int dosSeek(int handle, int32_t offset, int origin, uint32_t* position);
// Closes a handle, giving the file the date and time set with
// dosSetFileStamp. 0 with error 6 (not open), or 5 when the host reports
// that data written could not be kept (the handle is closed all the same).
int dosClose(int handle);
// Packed DOS time and date of an open file (the ones set with
// dosSetFileStamp, once set). 0 with error 6.
int dosGetFileStamp(int handle, uint16_t* time, uint16_t* date);
// Sets an open file's date and time (packed DOS words, local time); kept
// when the file is written afterwards and closed. 0 with error 5 or 6.
int dosSetFileStamp(int handle, uint16_t time, uint16_t date);
// Deletes a file (no wild cards). 0 with error 2, 3, 5 (a directory or a
// read-only file).
int dosDelete(const char* name);
// Renames a file or directory, possibly into another directory of the same
// drive. 0 with error 2, 3, 5 (the new name exists), 17 (another drive).
int dosRename(const char* oldName, const char* newName);
// Attribute byte of a file or directory. 0 with error 2 or 3.
int dosGetAttributes(const char* name, uint8_t* attr);
// Creates the file that will replace name once it is whole: a new empty
// file beside it (beside the file a symbolic link at name points to) under
// a host name beginning with "." (hidden, so the DOS side does not list it),
// open for reading and writing; name itself is not touched. A signal that
// ends the program deletes it. handle > 0; 0 with the errors of dosCreate.
int dosCreateReplacement(const char* name, int* handle);
// Closes a handle of dosCreateReplacement (as dosClose, the stamp included)
// and renames the file over name; it takes the permission bits of the file
// it replaces (never set-user-ID, set-group-ID or sticky), or those of a
// new file. 0 with error 6 (no such handle) or 5
// (the close or the rename failed: the replacement is deleted, name stays
// as it was).
int dosCommitReplacement(int handle);
// Closes a handle of dosCreateReplacement and deletes the file, leaving
// name as it was (dosClose of such a handle does the same). 0 with error 6.
int dosDiscardReplacement(int handle);

// --- Names and the environment -----------------------------------------

// Maps a DOS path (or a host path, see Paths) to an absolute host path in
// host of size bytes: existing names resolved to their host names, a last
// name that does not exist kept as given. 0 with error 3 (a directory on the
// way is missing, ".." above the root, does not fit), 15.
int dosHostPath(const char* name, char* host, int size);
// The DOS form ("C:\WORK\SRC") of an absolute host path under a mapped
// drive; names that do not exist are upper-cased as given. 0 with error 3
// when no drive holds it or it does not fit.
int dosDosPath(const char* host, char* dos, int size);
// The environment's PATH in DOS form: each element that a mapped drive
// holds as its DOS path, relative elements with "\" separators, empty
// elements kept empty, joined by ";". 0 (buf "") when PATH is not set;
// elements that do not fit are left out.
int dosGetPath(char* buf, int size);

// --- Dates ----------------------------------------------------------------

// Packed DOS words of a host time (seconds since the epoch, local time);
// before 1980 gives 1980-01-01 00:00, after 2107 the last DOS second.
void dosStampFromHostTime(int64_t seconds, uint16_t* time, uint16_t* date);
// Host time (seconds since the epoch) of packed DOS words in local time.
int64_t dosHostTimeFromStamp(uint16_t time, uint16_t date);

// --- Critical errors ------------------------------------------------------

// The critical-error handler: gets the critical code and the drive (0 = A),
// returns DOS_ANSWER_IGNORE, _RETRY or _FAIL.
using DosCriticalHandler = int (*)(int code, int drive);
// Installs a handler (null: none, every critical error fails); returns the
// one installed before.
DosCriticalHandler dosSetCriticalHandler(DosCriticalHandler handler);
// Test fault: the next count accesses of the drive (0 = A) raise critical
// error code before they reach the host; count -1 until cleared.
void dosInjectCriticalError(int drive, int code, int count);
// Test fault: the next count host writes to files on the drive store
// nothing (the write returns 0, as a device that makes no progress).
void dosInjectStalledWrites(int drive, int count);
// Clears every injected fault.
void dosClearInjectedErrors();

// --- Saving into a file -----------------------------------------------------

// Opens the running program's own file for reading: the image it was
// started from, even after a save has replaced the file under its name.
// handle > 0; 0 with error 2 when the host cannot show it, 4 (no handle).
int dosOpenProgramFile(int* handle);
// The offset in the program's own file of the initialised data at address
// (a global of the program itself, not of a shared library). 1; 0 with
// error 2 when the address lies in no part of the program loaded from its
// file.
int dosProgramFileOffset(const void* address, uint32_t* offset);

// Replaces the length bytes behind a marker: checks that the file holds the
// markerLength bytes of marker at offset, writes a copy with data at
// offset + markerLength, and renames the copy over the file (which may be a
// running program), keeping its mode, owner, size and times. 1; 0 with error
// 2 (not found), 5 (read-only, marker missing, block beyond the end, or any
// write failure). The file is unchanged on failure.
int dosPatchFile(const char* name, uint32_t offset, const void* marker, int markerLength,
                 const void* data, int length);
