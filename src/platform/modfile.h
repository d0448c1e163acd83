// Host file access for the translator modules: whole-file handles on host
// paths, untranslated bytes. Names have already been turned into host paths
// (DOS names through the drive mapping) by the caller.
//
// Every routine returns 1 on success (or a byte count) and 0 or -1 on
// failure; nothing is printed. Handles are small non-negative numbers;
// MODFILE_NONE is never a valid handle.
#pragma once

#include <cstdint>

constexpr int MODFILE_NONE = -1;

// Opens an existing file for reading. A handle, or MODFILE_NONE (also for a
// directory, which DOS does not open as a file).
int modFileOpenRead(const char *path);
// Creates a file or truncates an existing one, open for reading and writing.
int modFileCreate(const char *path);
// Creates the file that will replace path once it is complete: a new empty
// file in the folder of path (of the file a symbolic link at path points
// to), hidden from listings, open for reading and writing; its path goes to
// replacement. An existing path that is no regular file (a device such as
// /dev/full) is opened as modFileCreate opens it and replacement is "".
// Handle or MODFILE_NONE (replacement "").
int modFileCreateReplacement(const char *path, char *replacement, int capacity);
// Puts the finished replacement in place of path (nothing for ""): it takes
// the permissions of the file it replaces, or those of a newly created file.
// 1, or 0 when it could not (the replacement is then deleted).
int modFileCommitReplacement(const char *replacement, const char *path);
// Deletes an unfinished replacement (nothing for ""), leaving path as it was.
void modFileDiscardReplacement(const char *replacement);
// Opens a file for appending (created when missing). Handle or MODFILE_NONE.
int modFileOpenAppend(const char *path);
// Reads up to count bytes; returns the number read (0 at the end), -1 on an
// error. Interrupted reads are retried.
long modFileRead(int handle, void *buffer, long count);
// Writes up to count bytes; returns the number written (0: nothing could be
// written, the device is full), -1 on an error. Interrupted writes are retried.
long modFileWrite(int handle, const void *buffer, long count);
// Moves the file position to offset bytes from the start. 1 or 0.
int modFileSeek(int handle, int64_t offset);
// Cuts the file to length bytes. 1 or 0.
int modFileTruncate(int handle, int64_t length);
// Closes the handle (MODFILE_NONE is ignored). 1, or 0 when the close failed.
int modFileClose(int handle);
// Size in bytes of the file at path; -1 when it cannot be examined.
int64_t modFileSize(const char *path);
// 1 when both paths name one existing file (links included), else 0.
int modFileSame(const char *a, const char *b);
// Deletes the file at path. 1 or 0.
int modFileDelete(const char *path);

// A failing disk, for tests: every file opened at path from now on fails
// its reads (MODFILE_FAULT_READ) or its writes (MODFILE_FAULT_WRITE) with
// an I/O error, and so does a replacement created for path.
// MODFILE_FAULT_NONE, or path "", ends it. (A full disk needs
// no stand-in: /dev/full is one.)
enum ModFileFault {
  MODFILE_FAULT_NONE = 0,
  MODFILE_FAULT_READ = 1,
  MODFILE_FAULT_WRITE = 2,
};
void modFileInjectFault(const char *path, int fault);
