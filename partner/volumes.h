// The Macintosh file system the partner serves: each folder directly in the
// root is a mounted volume; below it, its files and folders.
//
// Paths are kept as host component names from the root ("Work/Letters"),
// walked one component at a time with openat and O_NOFOLLOW, so nothing the
// PC names can leave the root: ".." and "." cannot be spelt (names.h),
// symbolic links are neither listed nor followed, and only folders and
// regular files are seen. An ejected volume is hidden until the program
// ends.
#ifndef PARTNER_VOLUMES_H
#define PARTNER_VOLUMES_H

#include <cstdint>
#include <ctime>

#include "partner/names.h"

// Longest current path the PC is given, as its path buffer holds it.
const int MAC_PATH_MAX = 255;
const int HOST_PATH_CAP = 4096;

enum ItemKind { ITEM_NONE, ITEM_FILE, ITEM_FOLDER, ITEM_VOLUME, ITEM_VOLUME_LEVEL };

// A place in the served tree: depth -1 is the volume level, 0 a volume's
// root; host holds the depth + 1 host names joined by "/".
struct HostPath {
  int depth;
  char host[HOST_PATH_CAP];
};

// What a Macintosh path names: the folder that holds it, its host and
// Macintosh names, and what it is (ITEM_NONE: the folder exists, the name
// does not). For ITEM_VOLUME_LEVEL the names are empty.
struct Item {
  int kind;
  HostPath parent;
  char hostName[HOST_NAME_CAP];
  uint8_t macName[MAC_NAME_LIMIT + 1];
  int macLength;
  uint64_t size;
  time_t modified;
  int locked;  // a file nobody may write: locked, as on the Macintosh
};

// Opens the root folder. Returns 0 with partnerStatus set when it is not a
// readable folder.
int openRoot(const char* rootPath);

// The current folder; starts at the volume level.
extern HostPath currentFolder;

// Resolves a Macintosh path (names.h rules; a name without ":" or one that
// begins with ":" is relative to the current folder, any other starts with
// a volume name, each extra ":" goes up one level, and up from a volume's
// root is the volume level). Returns 0 with MAC_BAD_NAME or
// MAC_FOLDER_NOT_FOUND when the path is malformed or a folder on the way
// does not exist.
int resolveMacPath(const uint8_t* path, int length, Item* out);

// The same, with a relative path taken from the folder base instead of the
// current folder (which stays as it is).
int resolveMacPathIn(const HostPath* base, const uint8_t* path, int length, Item* out);

// 1 when the folder dirFd holds an entry of that host name that the
// partner does not show (a symbolic link, a FIFO, a device, a socket), or
// one it cannot look at: such a name is never created or replaced, since
// the PC was told that nothing of that name is there.
int hostNameTaken(int dirFd, const char* hostName);

// Opens the folder of a path (O_DIRECTORY). Returns the descriptor, or -1
// with partnerStatus set; the volume level gives the root.
int openFolder(const HostPath* path);

// Full path of the item inside parent (for opening it as a folder).
int childPath(const HostPath* parent, const char* hostName, HostPath* out);

// Macintosh spelling of a path: "Volume:Folder:", empty at the volume
// level. Returns the length, or -1 when it exceeds cap.
int macPathOf(const HostPath* path, uint8_t* out, int cap);

// Goes up from path to its deepest ancestor that still exists (host folders
// can vanish under a running partner).
void settleOnExisting(HostPath* path);

// Free space of the volume of a path in kilobytes, clamped to 65535.
unsigned freeKilobytes(const HostPath* path);

// Hides a volume for the rest of the run.
void ejectVolume(const char* hostName);

// One entry of a folder listing.
struct Entry {
  uint8_t macName[MAC_NAME_LIMIT + 1];
  int macLength;
  int kind;  // ITEM_FILE, ITEM_FOLDER or ITEM_VOLUME
  uint64_t size;
  time_t modified;
};

// Lists a folder (or the volumes, at depth -1) into a table kept until the
// next call, sorted in HFS order. Returns the count, or -1 with
// partnerStatus set.
int listFolder(const HostPath* path, const Entry** entries);

// Whether a host folder holds anything besides Macintosh metadata
// (".DS_Store" and "._" sidecars): 1 empty, 0 not, -1 unreadable.
int folderIsEmpty(int dirFd);

// Removes the Macintosh metadata left in an empty folder before it goes.
void removeMetadata(int dirFd);

#endif
