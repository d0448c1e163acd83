/*
 * Translates Macintosh paths into host folders under one root descriptor and reads those folders
 * back as Macintosh items and listings. openRoot has to succeed first, because every folder walk
 * starts from rootFd. A path is resolved by stepping a HostPath down or up one component at a
 * time; openFolder then walks that HostPath again from the root whenever a descriptor is needed,
 * so a folder that has vanished or been ejected is noticed at each use. The current folder, the
 * ejected names and the last listing are shared state without locking. Failures leave their reason
 * in partnerStatus.
 */
#include "partner/volumes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "partner/status.h"

HostPath currentFolder = {-1, ""};

namespace {

// Stays open between calls; openFolder reopens it for each walk, so callers close their own
// descriptor and not this one.
int rootFd = -1;
std::vector<std::string> ejected;
// Backs the pointer listFolder hands out, so the next listFolder call invalidates entries a caller
// still holds.
std::vector<Entry> listing;

bool isEjected(const char* hostName) {
  return std::find(ejected.begin(), ejected.end(), hostName) != ejected.end();
}

bool hidden(const char* hostName) { return hostName[0] == '.'; }

// Stats a child without following links; 1 when it is a folder or a regular
// file (a folder only at the volume level, and no ejected volume there).
bool usableChild(int dirFd, const char* hostName, bool volumeLevel, struct stat* st) {
  // st may be overwritten even when the answer is false, so its contents count only after a true
  // result.
  if (hidden(hostName) || fstatat(dirFd, hostName, st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (volumeLevel) return S_ISDIR(st->st_mode) && !isEjected(hostName);
  return S_ISDIR(st->st_mode) || S_ISREG(st->st_mode);
}

// Finds the child of dirFd whose Macintosh name equals mac (HFS rules): the
// exact spelling first, then any spelling that differs in case or in
// composition. Fills hostName and st; 0 with MAC_NOT_FOUND when none.
int lookupChild(int dirFd, bool volumeLevel, const uint8_t* mac, int length, char* hostName,
                struct stat* st) {
  // The converted spelling is tried directly first, which spares a folder scan when the PC uses
  // the exact name.
  if (hostNameFromMac(mac, length, hostName, HOST_NAME_CAP) < 0) return failWith(MAC_BAD_NAME);
  if (usableChild(dirFd, hostName, volumeLevel, st)) return 1;
  // A hidden file of the PC's own is found by its exact name only.
  if (hiddenFileHostName(hostName)) {
    if (!volumeLevel && fstatat(dirFd, hostName, st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st->st_mode))
      return 1;
    return failWith(MAC_NOT_FOUND);
  }
  // Reopening "." gives the scan a descriptor of its own: closedir closes it, while dirFd stays
  // open for the caller.
  const int scanFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = scanFd >= 0 ? fdopendir(scanFd) : nullptr;
  if (!dir) {
    if (scanFd >= 0) close(scanFd);
    return failWithErrno(errno);
  }
  int found = 0;
  while (struct dirent* d = readdir(dir)) {
    uint8_t other[MAC_NAME_LIMIT + 1];
    if (hidden(d->d_name)) continue;
    const int n = macNameFromHost(d->d_name, other, MAC_NAME_LIMIT);
    if (n < 0 || compareMacNames(mac, length, other, n) != 0) continue;
    // The length test guards the strcpy into a buffer of HOST_NAME_CAP bytes. An entry that fails
    // either test does not end the scan, since another spelling may still match.
    if (usableChild(dirFd, d->d_name, volumeLevel, st) && strlen(d->d_name) < HOST_NAME_CAP) {
      strcpy(hostName, d->d_name);
      found = 1;
      break;
    }
  }
  closedir(dir);
  return found ? 1 : failWith(MAC_NOT_FOUND);
}

int appendComponent(HostPath* path, const char* hostName) {
  const size_t used = strlen(path->host), add = strlen(hostName);
  // The 2 covers a separator and the terminating zero. The test comes before any change, so a
  // failed call leaves path as it was.
  if (used + add + 2 > sizeof path->host) return failWith(MAC_BAD_NAME);
  // The volume level has an empty string and takes no slash: "" at depth -1 becomes "Work" at
  // depth 0, then "Work/Letters" at depth 1.
  if (path->depth >= 0) path->host[used] = '/';
  memcpy(path->host + used + (path->depth >= 0), hostName, add + 1);
  path->depth++;
  return 1;
}

// Removes the last component; its name goes to lastName when given.
void dropComponent(HostPath* path, char* lastName) {
  // Needs depth 0 or more, and a lastName buffer that holds the whole component. Without a slash
  // the component is a volume, so the string becomes empty and depth goes from 0 to -1.
  char* slash = strrchr(path->host, '/');
  char* last = slash ? slash + 1 : path->host;
  if (lastName) strcpy(lastName, last);
  if (slash) {
    *slash = 0;
  } else {
    path->host[0] = 0;
  }
  path->depth--;
}

// Makes out name the folder that path itself is.
int itemOfFolder(const HostPath* path, Item* out) {
  memset(out, 0, sizeof *out);
  out->parent = *path;
  if (path->depth < 0) {
    out->kind = ITEM_VOLUME_LEVEL;
    return 1;
  }
  // Splits the copy in out->parent into parent and own name; path keeps the full form that
  // openFolder needs below.
  dropComponent(&out->parent, out->hostName);
  out->kind = path->depth == 0 ? ITEM_VOLUME : ITEM_FOLDER;
  out->macLength = macNameFromHost(out->hostName, out->macName, MAC_NAME_LIMIT);
  const int fd = openFolder(path);
  if (fd < 0 || out->macLength < 0) {
    if (fd >= 0) close(fd);
    return failWith(MAC_FOLDER_NOT_FOUND);
  }
  struct stat st;
  if (fstat(fd, &st) == 0) out->modified = st.st_mtime;
  close(fd);
  return 1;
}

// Steps into the child folder named mac, or up one level for an empty name.
int stepPath(HostPath* walk, const uint8_t* mac, int length) {
  if (length == 0) {
    // There is nothing above the volume level, so one ":" too many is an error and not a stay in
    // place.
    if (walk->depth < 0) return failWith(MAC_FOLDER_NOT_FOUND);
    dropComponent(walk, nullptr);
    return 1;
  }
  const int fd = openFolder(walk);
  if (fd < 0) return failWith(MAC_FOLDER_NOT_FOUND);
  char hostName[HOST_NAME_CAP];
  struct stat st;
  const int found = lookupChild(fd, walk->depth < 0, mac, length, hostName, &st);
  close(fd);
  // A malformed name keeps its own status; other lookup failures, and a file standing where a
  // folder is needed, become MAC_FOLDER_NOT_FOUND.
  if (!found && partnerStatus == MAC_BAD_NAME) return 0;
  if (!found || !S_ISDIR(st.st_mode)) return failWith(MAC_FOLDER_NOT_FOUND);
  return appendComponent(walk, hostName);
}

// Looks up the last component of a path inside the folder walk.
int finalItem(const HostPath* walk, const uint8_t* mac, int length, Item* out) {
  memset(out, 0, sizeof *out);
  if (length > MAC_NAME_LIMIT) return failWith(MAC_BAD_NAME);
  const int fd = openFolder(walk);
  if (fd < 0) return failWith(MAC_FOLDER_NOT_FOUND);
  struct stat st;
  const int found = lookupChild(fd, walk->depth < 0, mac, length, out->hostName, &st);
  close(fd);
  // Only MAC_NOT_FOUND goes on: a free name in an existing folder is a success with ITEM_NONE,
  // which lets a caller create it. Other failures return 0.
  if (!found && partnerStatus != MAC_NOT_FOUND) return 0;
  out->parent = *walk;
  if (!found) {
    out->kind = ITEM_NONE;
    memcpy(out->macName, mac, length);
    out->macLength = length;
    return 1;
  }
  out->kind = walk->depth < 0 ? ITEM_VOLUME : S_ISDIR(st.st_mode) ? ITEM_FOLDER : ITEM_FILE;
  out->macLength = macNameFromHost(out->hostName, out->macName, MAC_NAME_LIMIT);
  out->size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  out->modified = st.st_mtime;
  // Locked means that no write bit is set for owner, group or others: mode 0444 is locked, 0644 is
  // not.
  out->locked = S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
  return 1;
}

}  // namespace

int openRoot(const char* rootPath) {
  // The new root is opened before the old one is closed, so a failure leaves the previous root,
  // current folder and ejected list in force.
  const int fd = open(rootPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failWithErrno(errno);
  if (rootFd >= 0) close(rootFd);
  rootFd = fd;
  currentFolder.depth = -1;
  currentFolder.host[0] = 0;
  ejected.clear();
  return 1;
}

int openFolder(const HostPath* path) {
  // Each level is opened relative to the one before and the previous descriptor is closed at once,
  // so one descriptor is left for the caller to close. At depth -1 the loop does not run and the
  // root itself is returned.
  int fd = openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const char* p = path->host;
  for (int level = 0; fd >= 0 && level <= path->depth; level++) {
    char name[HOST_NAME_CAP];
    const char* slash = strchr(p, '/');
    const size_t n = slash ? static_cast<size_t>(slash - p) : strlen(p);
    if (n == 0 || n >= sizeof name) {
      close(fd);
      failWith(MAC_FOLDER_NOT_FOUND);
      return -1;
    }
    memcpy(name, p, n);
    name[n] = 0;
    p += n + (slash != nullptr);
    // The ejected test at level 0 shuts off everything below that volume too, including paths
    // resolved before it was ejected.
    if (hidden(name) || (level == 0 && isEjected(name))) {
      close(fd);
      failWith(MAC_FOLDER_NOT_FOUND);
      return -1;
    }
    const int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  // A vanished component and a symbolic link (ELOOP from O_NOFOLLOW) are reported like a component
  // that is not a folder.
  if (fd < 0) failWithErrno(errno == ENOENT || errno == ELOOP ? ENOTDIR : errno);
  return fd;
}

int childPath(const HostPath* parent, const char* hostName, HostPath* out) {
  *out = *parent;
  return appendComponent(out, hostName);
}

int resolveMacPath(const uint8_t* path, int length, Item* out) {
  return resolveMacPathIn(&currentFolder, path, length, out);
}

int hostNameTaken(int dirFd, const char* hostName) {
  struct stat st;
  // errno is read only after fstatat has failed. Visible files and folders count as taken as well.
  return fstatat(dirFd, hostName, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

int resolveMacPathIn(const HostPath* base, const uint8_t* path, int length, Item* out) {
  if (length <= 0 || memchr(path, 0, length)) return failWith(MAC_BAD_NAME);
  // A colon anywhere but in front makes the path absolute: "Work:Letters" starts at the volumes,
  // while "Letters" and ":Letters" start at base.
  const bool absolute = path[0] != ':' && memchr(path, ':', length) != nullptr;
  HostPath walk = *base;
  int pos = 0;
  if (absolute) {
    walk.depth = -1;
    walk.host[0] = 0;
  } else if (path[0] == ':') {
    pos = 1;
  }
  int end = length;
  // For "Work:Letters:" end drops from 13 to 12, so "Letters" is the last token. For "::" pos and
  // end are both 1, which leaves an empty last token that means one level up.
  if (end > pos && path[end - 1] == ':') end--;        // a trailing ":" marks a folder
  // Compares with length, not end: after the trimming above, "::" also has pos equal to end but
  // must still go up.
  if (pos == length) return itemOfFolder(&walk, out);  // ":" is the folder itself
  for (;;) {
    const uint8_t* colon =
        static_cast<const uint8_t*>(memchr(path + pos, ':', static_cast<size_t>(end - pos)));
    const int tokenEnd = colon ? static_cast<int>(colon - path) : end;
    const int tokenLength = tokenEnd - pos;
    if (tokenLength > MAC_NAME_LIMIT) return failWith(MAC_BAD_NAME);
    if (!colon) {
      if (tokenLength == 0) {
        // The path ended in "::": the item is the folder reached by going up.
        if (!stepPath(&walk, path + pos, 0)) return 0;
        return itemOfFolder(&walk, out);
      }
      return finalItem(&walk, path + pos, tokenLength, out);
    }
    // An empty token between two colons reaches stepPath with length 0 and goes up one level.
    if (!stepPath(&walk, path + pos, tokenLength)) return 0;
    pos = tokenEnd + 1;
  }
}

int macPathOf(const HostPath* path, uint8_t* out, int cap) {
  int n = 0;
  const char* p = path->host;
  for (int level = 0; level <= path->depth; level++) {
    char name[HOST_NAME_CAP];
    const char* slash = strchr(p, '/');
    const size_t len = slash ? static_cast<size_t>(slash - p) : strlen(p);
    memcpy(name, p, len);
    name[len] = 0;
    p += len + (slash != nullptr);
    const int m = macNameFromHost(name, out + n, cap - n);
    // Reserves room for the colon before writing it. The result carries no terminating zero:
    // "Work/Letters" gives the 13 bytes "Work:Letters:".
    if (m < 0 || n + m + 1 > cap) return -1;
    n += m;
    out[n++] = ':';
  }
  return n;
}

void settleOnExisting(HostPath* path) {
  // The volume level ends the loop without being opened. If Work is ejected, "Work/Letters" fails
  // at depth 1 and at depth 0 and settles at -1.
  while (path->depth >= 0) {
    const int fd = openFolder(path);
    if (fd >= 0) {
      close(fd);
      return;
    }
    dropComponent(path, nullptr);
  }
}

unsigned freeKilobytes(const HostPath* path) {
  const int fd = openFolder(path);
  struct statvfs vfs;
  const int ok = fd >= 0 && fstatvfs(fd, &vfs) == 0;
  if (fd >= 0) close(fd);
  if (!ok) return 0;
  // Widened before multiplying so that the product does not overflow a narrower type: 100000 free
  // blocks of 4096 bytes make 400000 KB, returned as 65535. A failure returns 0, the same as a
  // full volume.
  const unsigned long long kb = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / 1024;
  return kb > 65535 ? 65535 : static_cast<unsigned>(kb);
}

void ejectVolume(const char* hostName) {
  if (!isEjected(hostName)) ejected.push_back(hostName);
}

int listFolder(const HostPath* path, const Entry** entries) {
  listing.clear();
  *entries = nullptr;
  const int fd = openFolder(path);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    // When openFolder failed it has already set partnerStatus, so only an fdopendir failure is
    // recorded here. After success the DIR owns fd and closedir closes it.
    if (fd >= 0) {
      failWithErrno(errno);
      close(fd);
    }
    return -1;
  }
  const bool volumeLevel = path->depth < 0;
  while (struct dirent* d = readdir(dir)) {
    Entry e;
    struct stat st;
    if (hidden(d->d_name)) continue;
    e.macLength = macNameFromHost(d->d_name, e.macName, MAC_NAME_LIMIT);
    // Entries whose name has no Macintosh form within MAC_NAME_LIMIT are left out, as are those
    // usableChild refuses.
    if (e.macLength < 0 || !usableChild(dirfd(dir), d->d_name, volumeLevel, &st)) continue;
    e.kind = volumeLevel ? ITEM_VOLUME : S_ISDIR(st.st_mode) ? ITEM_FOLDER : ITEM_FILE;
    e.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    e.modified = st.st_mtime;
    listing.push_back(e);
  }
  closedir(dir);
  std::sort(listing.begin(), listing.end(), [](const Entry& a, const Entry& b) {
    return compareMacNames(a.macName, a.macLength, b.macName, b.macLength) < 0;
  });
  *entries = listing.data();
  return static_cast<int>(listing.size());
}

namespace {

bool isMetadata(const char* name) {
  return strcmp(name, ".DS_Store") == 0 || strncmp(name, "._", 2) == 0;
}

// Calls visit for every entry of the folder except "." and "..".
template <typename Visit>
int eachEntry(int dirFd, Visit visit) {
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return 0;
  }
  while (struct dirent* d = readdir(dir)) {
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
    if (!visit(d->d_name)) break;
  }
  closedir(dir);
  return 1;
}

}  // namespace

int folderIsEmpty(int dirFd) {
  bool empty = true;
  // The lambda both records and returns the verdict, so the walk stops at the first real entry.
  // Hidden files other than metadata count as content, although listFolder does not show them.
  if (!eachEntry(dirFd, [&](const char* name) { return (empty = isMetadata(name)); })) return -1;
  return empty ? 1 : 0;
}

void removeMetadata(int dirFd) {
  std::vector<std::string> names;
  eachEntry(dirFd, [&](const char* name) {
    if (isMetadata(name)) names.push_back(name);
    return true;
  });
  // Deletes after the walk, because removing entries during readdir leaves it unspecified which
  // ones are still returned.
  for (const std::string& n : names) unlinkat(dirFd, n.c_str(), 0);
}
