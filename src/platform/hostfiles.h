// Host files and the process, for the command-line program: what it needs of
// the host beyond the DOS file services, with host names taken literally
// (no 8.3 aliases): looking at a path without following a symbolic link,
// renaming, removing, making directories, listing one, dates, the terminal
// on a descriptor, and Ctrl-C as a request to stop.
#pragma once
#include <cstdint>

#include "platform/stoprequest.h"

struct HostFileInfo {
  int isDir;      // a directory (never through a symbolic link)
  int isLink;     // a symbolic link, not followed
  int isRegular;  // a regular file
  uint64_t size;  // bytes
  uint16_t date;  // packed DOS date of the modification time (local time)
  uint16_t time;  // packed DOS time
};

// lstat of path. 1 when it exists (info filled); 0 when not or on an error.
int hostFileInfo(const char* path, HostFileInfo* info);
// rename(2): replaces an existing file at to (a symbolic link itself, never
// what it points at). 1 on success.
int hostRename(const char* from, const char* to);
// Removes a file (or an empty directory). 1 on success.
int hostRemove(const char* path);
// Makes a directory (mode 0777 before the umask). 1 on success.
int hostMakeDir(const char* path);
// Gives a file the packed DOS date and time as its modification time. 1.
int hostSetStamp(const char* path, uint16_t date, uint16_t time);
// Reads up to count bytes from the start of a file (not through a symbolic
// link). The bytes read, or -1 when the file cannot be opened.
int hostReadHead(const char* path, uint8_t* buffer, int count);
// Calls each(name, context) for every name in a directory but "." and "..",
// in byte order of the names. 1; 0 when the directory cannot be read.
int hostListDir(const char* path, void (*each)(const char* name, void* context), void* context);
// The absolute path of an existing file, symbolic links resolved, into out
// (capacity bytes). 1; 0 when it does not exist or does not fit.
int hostRealPath(const char* path, char* out, int capacity);
// Makes a new directory only this user may enter, named prefix and six
// random characters, in $TMPDIR (or /tmp when that is unset, long, or holds
// a blank); its path goes to out (capacity bytes). 1, or 0.
int hostMakePrivateDir(const char* prefix, char* out, int capacity);
// Makes a symbolic link at path that points at target. 1 on success.
int hostSymlink(const char* target, const char* path);
// Copies the file from into a new file to (never replacing one), with the
// permissions of a new file. 1; 0 when it could not (nothing is left at to).
int hostCopyFile(const char* from, const char* to);
// The text of the last failed call's host error.
const char* hostErrorText();

// The id of this process.
int hostProcessId();

// 1 when the descriptor is a terminal; its width in columns (80 when unknown).
int hostIsTerminal(int fd);
int hostTerminalColumns(int fd);

// Ctrl-C (SIGINT) and SIGTERM become a stop request that hostStopRequested
// (platform/stoprequest.h) reports; a second one removes the file named by hostSetCleanupPath (if
// any), puts the serial lines back and ends the process with 130.
void hostCatchInterrupt();
// The file a second interrupt removes; nullptr for none. The text is copied.
void hostSetCleanupPath(const char* path);

// Makes a new empty file for this process's own use in $TMPDIR (else /tmp),
// mode 0600, its path in path (size bytes). 1; 0 when it cannot.
int hostMakeTempFile(char* path, int size);
// Copies a whole file to standard output, or standard input into a file
// (created or emptied). 1; 0 on a read or write error (hostErrorText says
// which).
int hostFileToStdout(const char* path);
int hostStdinToFile(const char* path);
// Asks a question on the controlling terminal and reads its answer: 1 for
// an answer that begins with y or Y; 0 for any other, or without a
// terminal.
int hostAskTerminal(const char* question);
// Makes a directory and every missing directory above it (mode 0777
// before the umask). 1 when it exists as a directory afterwards.
int hostMakeDirs(const char* path);
