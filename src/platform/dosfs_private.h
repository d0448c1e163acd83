// The pieces the files of the DOS file services share (dosfs*.cpp and
// programfile.cpp); the contract for everyone else is dosfs.h.
//
// Every service that reaches the disk runs as one attempt function inside
// a retry loop: an attempt returns DONE, FAILED (dosError set), RETRY (the
// critical-error handler asked to repeat it) or IGNORED (the handler said
// ignore; the service decides what that means for it).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace dosfs_private {

enum Outcome { FAILED = 0, DONE = 1, RETRY = 2, IGNORED = 3 };
enum Access { ACCESS_READ, ACCESS_WRITE, ACCESS_OTHER };

constexpr int DRIVE_C = 2;
constexpr int FIRST_HANDLE = 5;  // 0-4 are the standard devices on DOS

struct Drive {
  std::string folder;   // absolute host folder; "" when unmapped
  std::string current;  // current directory below it, host names joined by "/"
};

// A directory entry as the DOS side sees it.
struct HostEntry {
  std::string host;  // host name
  std::string dos;   // DOS name
  int isDir;
  uint8_t attr;
  uint16_t time, date;
  uint32_t size;
};

// A parsed path: the directory that holds the last name, and that name.
struct Target {
  int drive;                       // drive for critical errors
  int underDrive;                  // dir lies under the drive's folder (comps valid)
  int hostForm;                    // a host path: names taken literally
  std::vector<std::string> comps;  // host names from the drive root to dir
  std::string dir;                 // absolute host path of the directory
  std::string last;                // last name as given; "" when the path is dir itself
};

extern Drive drives[DOS_DRIVES];
extern int currentDrive;

// --- Attempts and failures (dosfs_critical.cpp) ----------------------------

// Runs an attempt until it no longer asks for a retry.
template <typename Attempt>
int runAttempt(Attempt attempt) {
  int outcome;
  do {
    outcome = attempt();
  } while (outcome == RETRY);
  return outcome;
}

// A failure with its DOS code: sets dosError, returns FAILED.
inline int failWith(uint16_t code) {
  dosError = code;
  return FAILED;
}

// A failed host call (errno err): critical errors to the handler, others to
// dosError, notFound for ENOENT (also every error of a file on no drive,
// drive -1). An outcome.
int hostFailure(int err, int drive, int access, uint16_t notFound);
// Before an access of the drive (-1: none): an injected fault or, with
// checkFolder, a drive folder that is missing raises its critical error.
// DONE or the handler's outcome.
int checkDrive(int drive, int access, int checkFolder);
// 1 when an injected fault makes this host write on the drive store
// nothing (dosInjectStalledWrites); counts it off.
int stalledWrite(int drive);

// --- Drives and small helpers (dosfs.cpp) ------------------------------------

// Reads the drive mapping on first use.
void ensureInit();
// dir and name joined by "/"; dir itself for an empty name.
std::string joinHost(const std::string& dir, const std::string& name);
// Absolute host path of the directory comps below a drive's folder.
std::string driveDir(int drive, const std::vector<std::string>& comps);
// The parts of text between the separator characters (empty parts kept).
std::vector<std::string> splitOn(const std::string& text, const char* separators);
// The host names of a drive's current directory below its folder.
std::vector<std::string> currentComps(int drive);
// The real path (links resolved), or the lexically normalised path when it
// does not exist.
std::string realOrNormal(const std::string& path);
// The drive whose folder holds the absolute host path (the longest folder),
// with the names below it in comps; -1 when none does.
int ownerDrive(const std::string& path, std::vector<std::string>* comps);
// 1 if the user cannot write the file itself (a read-only file system does
// not count: writing there is a write-protected disk).
int hostReadOnly(const std::string& path, const struct stat& st);
// Copies text into buf of size bytes, cut to fit, NUL-terminated.
void copyOut(const std::string& text, char* buf, int size);
// 1 if text and its NUL fit in size bytes.
int fits(const std::string& text, int size);
// 1 if a directory at or below the host path is the current directory of
// some drive.
int holdsCurrentOfSomeDrive(const std::string& hostPath);

// --- Paths and names (dosfs_paths.cpp) -----------------------------------------

// Attribute, stamp and size of an entry of dir from its stat record.
void fillDetails(const std::string& dir, const struct stat& st, HostEntry* e);
// Reads a directory: its directories and regular files (symbolic links
// followed), sorted by host name, with DOS names; with details, also the
// attribute, stamp and size; *links (when given) 1 if it holds a symbolic
// link. 0 with errno set when it cannot be read.
int listDirectory(const std::string& dir, int details, std::vector<HostEntry>* out,
                  int* links = nullptr);
// DOS form of a name to compare: upper case, "NAME." is "NAME".
std::string dosKey(const std::string& name);
// Looks a name up in dir by listing it: 1 found (entry filled, its DOS name
// included), 0 not there, -1 the directory could not be read (errno set).
int lookupName(const std::string& dir, const std::string& name, int hostForm, int details,
               HostEntry* entry);
// Looks a name up as lookupName does, as cheaply as the name allows;
// entry->dos is filled when it comes for free, else "".
int resolveName(const std::string& dir, const std::string& name, int hostForm, int details,
                HostEntry* entry);
// Parses a DOS path (or a host path) into a Target, resolving the names on
// the way; the drive is checked first. An outcome.
int parsePath(const char* name, int access, Target* t);
// Parses the path and looks its last name up. found: 1 there, 0 not. An
// outcome.
int parseAndLookup(const char* name, int access, int details, Target* t, HostEntry* e, int* found);
// The one lookup of the services that act on a named item: reads the drive
// mapping on first use, then parses and looks the name up and runs
// body(Target&, HostEntry&, found) on what it found, the whole retried as
// the critical-error handler asks. The outcome of the lookup or the body.
template <typename Body>
int runOnName(const char* name, int access, int details, Body body) {
  ensureInit();
  return runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, access, details, &t, &e, &found);
    if (o != DONE) return o;
    return body(t, e, found);
  });
}
// 1 if a name may be given to a new file or directory.
int creatableName(const std::string& name);
// The DOS names of comps below the drive root, joined by "\"; names that
// cannot be looked up are upper-cased as they stand.
std::string dosNamesOf(int drive, const std::vector<std::string>& comps);

// --- The name index (dosfs_index.cpp) ------------------------------------------------

// Seconds a directory must have stood unchanged before its index is trusted.
constexpr int INDEX_SETTLE_SECONDS = 3;
// Looks a name up in the index of dir as lookupName's listing would: 1 found
// (host, DOS name and kind filled), 0 not there, -1 no index can be trusted
// (the caller reads the directory).
int indexLookup(const std::string& dir, const std::string& name, int hostForm, HostEntry* entry);
// The number of lookups the index has answered (for tests).
extern uint32_t indexAnswers;
// Forgets every index.
void dropIndexes();

// --- Handles (dosfs_files.cpp) and enumerations (dosfs_find.cpp) -------------------

// A free slot of the handle table, -1 when none is.
int freeHandleSlot();
// Gives the host descriptor of a file on drive (-1: none) the handle of a
// free slot (there must be one). DONE.
int takeHandle(int fd, int drive, int* handle);
// Frees every handle, closing the descriptors when wereOpen.
void closeAllHandles(int wereOpen);
// Ends every enumeration.
void endAllSearches();

}  // namespace dosfs_private
