// DOS file services on the host file system (see dosfs.h for the rules).
//
// Every service that reaches the disk runs as one attempt function inside
// a retry loop: an attempt returns DONE, FAILED (dosError set), RETRY (the
// critical-error handler asked to repeat it) or IGNORED (the handler said
// ignore; the service decides what that means for it).
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dosnames.h"

uint16_t dosError;

namespace {

enum Outcome { FAILED = 0, DONE = 1, RETRY = 2, IGNORED = 3 };
enum Access { ACCESS_READ, ACCESS_WRITE, ACCESS_OTHER };

constexpr int DRIVE_C = 2;
constexpr int FIRST_HANDLE = 5;     // 0-4 are the standard devices on DOS
constexpr int MAX_HANDLES = 32;
constexpr int SEARCH_SLOTS = 32;   // enumerations open at once (nested walks)

struct Drive {
  std::string folder;    // absolute host folder; "" when unmapped
  std::string current;   // current directory below it, host names joined by "/"
};

struct OpenFile {
  int fd;                // -1 when the slot is free
  int drive;
  int stampSet;          // dosSetFileStamp was called: apply again at close
  uint16_t time, date;
  int makeReadOnly;      // created with attribute 01h
};

struct HostEntry {
  std::string host;      // host name
  std::string dos;       // DOS name
  int isDir;
  uint8_t attr;
  uint16_t time, date;
  uint32_t size;
};

struct Search {
  std::vector<HostEntry> entries;
  size_t next;
  uint32_t generation;
  uint32_t lastUse;      // searchClock at the last find first / next
};

// A parsed path: the directory that holds the last name, and that name.
struct Target {
  int drive;             // drive for critical errors
  int underDrive;        // dir lies under the drive's folder (comps valid)
  int hostForm;          // a host path: names taken literally
  std::vector<std::string> comps;  // host names from the drive root to dir
  std::string dir;       // absolute host path of the directory
  std::string last;      // last name as given; "" when the path is dir itself
};

Drive drives[DOS_DRIVES];
int currentDrive = DRIVE_C;
int initialised = 0;
OpenFile files[MAX_HANDLES];
Search searches[SEARCH_SLOTS];
uint32_t searchGeneration = 0;
uint32_t searchClock = 0;
struct { int code; int count; } injected[DOS_DRIVES];
DosCriticalHandler criticalHandler = nullptr;

// --- Small helpers ---------------------------------------------------------

void ensureInit() {
  if (!initialised) dosInitDrives();
}

std::string joinHost(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string driveDir(int drive, const std::vector<std::string>& comps) {
  std::string path = drives[drive].folder;
  for (const std::string& c : comps) path = joinHost(path, c);
  return path;
}

std::vector<std::string> splitOn(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (std::strchr(separators, c)) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

std::vector<std::string> currentComps(int drive) {
  std::vector<std::string> comps;
  if (drives[drive].current.empty()) return comps;
  return splitOn(drives[drive].current, "/");
}

// Lexically normalised absolute path ("." and ".." folded, no double "/").
std::string normaliseHost(const std::string& path) {
  std::vector<std::string> out;
  for (const std::string& part : splitOn(path, "/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string result;
  for (const std::string& part : out) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string realOrNormal(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return normaliseHost(path);
}

// The drive whose folder holds the absolute host path (longest folder), with
// the names below it; -1 when none does.
int ownerDrive(const std::string& path, std::vector<std::string>* comps) {
  int best = -1;
  size_t bestLength = 0;
  for (int d = 0; d < DOS_DRIVES; ++d) {
    const std::string& f = drives[d].folder;
    if (f.empty()) continue;
    int holds = f == "/" || (path.compare(0, f.size(), f) == 0 &&
                             (path.size() == f.size() || path[f.size()] == '/'));
    if (holds && (best < 0 || f.size() > bestLength)) {
      best = d;
      bestLength = f.size();
    }
  }
  if (best >= 0 && comps) {
    comps->clear();
    std::string rest = drives[best].folder == "/" ? path : path.substr(bestLength);
    for (const std::string& part : splitOn(rest, "/"))
      if (!part.empty()) comps->push_back(part);
  }
  return best;
}

// The file itself cannot be written by the user. A read-only file system
// does not count: writing there raises "write protected", as on a diskette.
int hostReadOnly(const std::string& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return 1;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != EROFS;
}

void copyOut(const std::string& text, char* buf, int size) {
  if (size <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

int fits(const std::string& text, int size) {
  return size > 0 && text.size() < static_cast<size_t>(size);
}

// --- Critical errors ---------------------------------------------------------

int criticalCodeOf(int err, int access) {
  if (err == EROFS) return DOS_CRIT_WRITE_PROTECTED;
#ifdef ENOMEDIUM
  if (err == ENOMEDIUM) return DOS_CRIT_NOT_READY;
#endif
  if (err == EIO) {
    if (access == ACCESS_READ) return DOS_CRIT_READ_FAULT;
    if (access == ACCESS_WRITE) return DOS_CRIT_WRITE_FAULT;
    return DOS_CRIT_GENERAL_FAILURE;
  }
  return -1;
}

uint16_t ordinaryError(int err, uint16_t notFound) {
  switch (err) {
    case ENOENT: return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_ERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERR_TOO_MANY_FILES;
    case EBADF: return DOS_ERR_INVALID_HANDLE;
    case EXDEV: return DOS_ERR_NOT_SAME_DEVICE;
    default: return DOS_ERR_ACCESS_DENIED;
  }
}

// Hands critical error code on drive to the handler and turns its answer
// into an outcome; dosError is 19 + code unless the answer is retry.
int dispatchCritical(int code, int drive) {
  int answer = criticalHandler ? criticalHandler(code, drive) : DOS_ANSWER_FAIL;
  if (answer == DOS_ANSWER_RETRY) return RETRY;
  dosError = static_cast<uint16_t>(DOS_ERR_CRITICAL_BASE + code);
  return answer == DOS_ANSWER_IGNORE ? IGNORED : FAILED;
}

// A failed host call: critical errors to the handler, others to dosError
// (also every error of a file on no drive).
int hostFailure(int err, int drive, int access, uint16_t notFound) {
  int code = criticalCodeOf(err, access);
  if (code >= 0 && drive >= 0) return dispatchCritical(code, drive);
  dosError = ordinaryError(err, notFound);
  return FAILED;
}

// Before an access of the drive: an injected fault, or a drive folder that
// is missing (a drive with no medium), raises its critical error.
int checkDrive(int drive, int access, int checkFolder) {
  if (drive < 0 || drive >= DOS_DRIVES) return DONE;
  if (injected[drive].count != 0) {
    if (injected[drive].count > 0) --injected[drive].count;
    return dispatchCritical(injected[drive].code, drive);
  }
  if (!checkFolder || drives[drive].folder.empty()) return DONE;
  struct stat st;
  if (stat(drives[drive].folder.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return dispatchCritical(DOS_CRIT_NOT_READY, drive);
    return hostFailure(errno, drive, access, DOS_ERR_PATH_NOT_FOUND);
  }
  if (!S_ISDIR(st.st_mode)) return dispatchCritical(DOS_CRIT_NOT_READY, drive);
  return DONE;
}

// Runs an attempt until it no longer asks for a retry.
template <typename Attempt>
int runAttempt(Attempt attempt) {
  int outcome;
  do {
    outcome = attempt();
  } while (outcome == RETRY);
  return outcome;
}

// --- Directories and names -----------------------------------------------------

// Attribute, stamp and size of an entry of dir from its stat record.
void fillDetails(const std::string& dir, const struct stat& st, HostEntry* e) {
  e->attr = e->isDir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
  if (!e->isDir && hostReadOnly(joinHost(dir, e->host), st)) e->attr |= DOS_ATTR_READONLY;
  if (e->host[0] == '.') e->attr |= DOS_ATTR_HIDDEN;
  dosStampFromHostTime(st.st_mtim.tv_sec, &e->time, &e->date);
  e->size = e->isDir ? 0 : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
}

// Reads a directory: its directories and regular files (symbolic links
// followed), sorted by host name, with DOS names; with details, also the
// attribute, stamp and size. 0 with errno set when it cannot be read.
int listDirectory(const std::string& dir, int details, std::vector<HostEntry>* out) {
  out->clear();
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int dfd = dirfd(d);
  errno = 0;
  while (struct dirent* de = readdir(d)) {
    std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    HostEntry e{};
    e.host = name;
    unsigned char type = de->d_type;
    struct stat st;
    int haveStat = 0;
    if (details || type == DT_LNK || type == DT_UNKNOWN) {
      if (fstatat(dfd, name.c_str(), &st, 0) != 0) {  // a dangling link: left out
        errno = 0;
        continue;
      }
      haveStat = 1;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type != DT_DIR && type != DT_REG) {  // other kinds left out
      errno = 0;
      continue;
    }
    e.isDir = type == DT_DIR;
    if (haveStat && details) fillDetails(dir, st, &e);
    out->push_back(e);
    errno = 0;
  }
  int err = errno;
  closedir(d);
  if (err != 0) {
    errno = err;
    return 0;
  }
  std::sort(out->begin(), out->end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host < b.host; });
  std::vector<std::string> hosts;
  for (const HostEntry& e : *out) hosts.push_back(e.host);
  std::vector<std::string> dosNames = dosShortNames(hosts);
  for (size_t i = 0; i < out->size(); ++i) (*out)[i].dos = dosNames[i];
  return 1;
}

// DOS form of a name to compare: upper case, "NAME." is "NAME".
std::string dosKey(const std::string& name) {
  std::string key = dosUpper(name);
  if (!key.empty() && key.back() == '.' && key != "." && key != "..") key.pop_back();
  return key;
}

// The entry a name stands for: its DOS name, else its exact host name, else
// its host name in any case (host paths: the exact name only).
int findEntry(const std::vector<HostEntry>& list, const std::string& name, int hostForm) {
  if (!hostForm) {
    std::string key = dosKey(name);
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].dos == key) return static_cast<int>(i);
  }
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].host == name) return static_cast<int>(i);
  if (!hostForm)
    for (size_t i = 0; i < list.size(); ++i)
      if (strcasecmp(list[i].host.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

// Looks a name up in dir: 1 found (entry filled), 0 not there, -1 the
// directory could not be read (errno set).
int lookupName(const std::string& dir, const std::string& name, int hostForm, int details,
               HostEntry* entry) {
  std::vector<HostEntry> list;
  if (!listDirectory(dir, 0, &list)) return -1;
  int i = findEntry(list, name, hostForm);
  if (i < 0) return 0;
  *entry = list[i];
  struct stat st;
  if (details) {
    if (stat(joinHost(dir, entry->host).c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
    fillDetails(dir, st, entry);
  }
  return 1;
}

// 1 directory, 2 regular file (links followed), 0 another kind; -1 when
// stat fails (errno set).
int entryKind(const std::string& path, struct stat* st) {
  if (stat(path.c_str(), st) != 0) return -1;
  return S_ISDIR(st->st_mode) ? 1 : S_ISREG(st->st_mode) ? 2 : 0;
}

// Keeps the smallest host name (byte order) of one kind of match.
void keepSmallest(std::string* best, int* bestIsDir, const std::string& name, int isDir) {
  if (best->empty() || name < *best) {
    *best = name;
    *bestIsDir = isDir;
  }
}

// One pass over dir for the entry a DOS name without "~" stands for: the
// smallest valid 8.3 host name equal to key in any case (the one that
// keeps it as its DOS name), else the exact host name, else the smallest
// host name equal to name in any case. 1 found (dos filled in the first
// case only), 0 not, -1 unreadable (errno set).
int scanForName(const std::string& dir, const std::string& name, const std::string& key,
                HostEntry* entry) {
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  int keyIsShort = dosIsShortName(key);
  std::string best[3];
  int isDir[3] = {0, 0, 0};
  errno = 0;
  while (struct dirent* de = readdir(d)) {
    const char* host = de->d_name;
    int anyCase = strcasecmp(host, name.c_str()) == 0;
    int asDos = keyIsShort && strcasecmp(host, key.c_str()) == 0 && dosIsShortName(host);
    int asHost = anyCase && name == host;
    if ((!asDos && !anyCase) || std::strcmp(host, ".") == 0 || std::strcmp(host, "..") == 0) continue;
    unsigned char type = de->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st;
      type = fstatat(dirfd(d), host, &st, 0) != 0 ? DT_UNKNOWN
             : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    errno = 0;
    if (type != DT_DIR && type != DT_REG) continue;
    if (asDos) keepSmallest(&best[0], &isDir[0], host, type == DT_DIR);
    if (asHost) keepSmallest(&best[1], &isDir[1], host, type == DT_DIR);
    if (anyCase) keepSmallest(&best[2], &isDir[2], host, type == DT_DIR);
  }
  int err = errno;
  closedir(d);
  if (err != 0) {
    errno = err;
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    if (best[i].empty()) continue;
    *entry = HostEntry{};
    entry->host = best[i];
    entry->dos = i == 0 ? key : "";
    entry->isDir = isDir[i];
    return 1;
  }
  return 0;
}

// Looks a name up as lookupName does, without naming every entry of dir:
// a name that is its own DOS name on the host takes one stat, any other
// name without "~" one pass over the directory; only a name that may be an
// alias lists and names the directory. entry->dos is filled when it comes
// for free, else "".
int resolveName(const std::string& dir, const std::string& name, int hostForm, int details,
                HostEntry* entry) {
  std::string key = hostForm ? name : dosKey(name);
  if (key.empty() || key == "." || key == ".." || (!hostForm && key.find('~') != std::string::npos))
    return lookupName(dir, name, hostForm, details, entry);
  int literalIsDos = dosIsShortName(key) && key == dosUpper(key);
  int r = 0;
  if (hostForm || literalIsDos) {
    struct stat st;
    int kind = entryKind(joinHost(dir, key), &st);
    if (kind < 0 && errno != ENOENT && errno != ENOTDIR) return lookupName(dir, name, hostForm, details, entry);
    if (kind > 0) {
      *entry = HostEntry{};
      entry->host = key;
      entry->dos = literalIsDos ? key : "";
      entry->isDir = kind == 1;
      if (details) fillDetails(dir, st, entry);
      return 1;
    }
    if (hostForm) return 0;
  }
  r = scanForName(dir, name, key, entry);
  if (r == 1 && details) {
    struct stat st;
    if (stat(joinHost(dir, entry->host).c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
    fillDetails(dir, st, entry);
  }
  return r;
}

int parseHostPath(const std::string& path, Target* t) {
  std::string absolute = path[0] == '/' ? path : joinHost(driveDir(currentDrive, currentComps(currentDrive)), path);
  size_t slash = absolute.rfind('/');
  std::string last = absolute.substr(slash + 1);
  std::string dir = slash == 0 ? "/" : absolute.substr(0, slash);
  if (last == "." || last == "..") {
    dir = absolute;
    last.clear();
  }
  t->hostForm = 1;
  t->dir = realOrNormal(dir);
  t->last = last;
  t->drive = ownerDrive(t->dir, &t->comps);
  t->underDrive = t->drive >= 0;
  if (t->drive < 0) t->drive = currentDrive;
  return DONE;
}

// Parses a DOS path (or a host path) into a Target, resolving the names on
// the way; the drive is checked first. An outcome.
int parsePath(const char* name, int access, Target* t) {
  std::string path = name ? name : "";
  t->comps.clear();
  if (dosIsHostPath(path.c_str())) {
    parseHostPath(path, t);
    return checkDrive(t->underDrive ? t->drive : -1, access, 0);
  }
  int drive = currentDrive;
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    path = path.substr(2);
    if (drive < 0 || drive >= DOS_DRIVES || drives[drive].folder.empty()) {
      dosError = DOS_ERR_INVALID_DRIVE;
      return FAILED;
    }
  }
  int outcome = checkDrive(drive, access, 1);
  if (outcome != DONE) return outcome;
  t->drive = drive;
  t->underDrive = 1;
  t->hostForm = 0;
  int absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (absolute) path = path.substr(1);
  if (!absolute) t->comps = currentComps(drive);
  std::vector<std::string> parts = splitOn(path, "\\/");
  std::string last = parts.back();
  parts.pop_back();
  if (last == "." || last == "..") {
    parts.push_back(last);
    last.clear();
  }
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (t->comps.empty()) {
        dosError = DOS_ERR_PATH_NOT_FOUND;
        return FAILED;
      }
      t->comps.pop_back();
      continue;
    }
    HostEntry e;
    int found = resolveName(driveDir(drive, t->comps), part, 0, 0, &e);
    if (found < 0) return hostFailure(errno, drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
    if (!found || !e.isDir) {
      dosError = DOS_ERR_PATH_NOT_FOUND;
      return FAILED;
    }
    t->comps.push_back(e.host);
  }
  // "NAME." is "NAME", as DOS reads it.
  while (last.size() > 1 && last.back() == '.' && last.find_first_not_of('.') != std::string::npos)
    last.pop_back();
  t->dir = driveDir(drive, t->comps);
  t->last = last;
  return DONE;
}

// Parses the path and looks its last name up. found: 1 there, 0 not.
int parseAndLookup(const char* name, int access, int details, Target* t, HostEntry* e, int* found) {
  int outcome = parsePath(name, access, t);
  if (outcome != DONE) return outcome;
  *found = 0;
  if (t->last.empty()) return DONE;
  int r = resolveName(t->dir, t->last, t->hostForm, details, e);
  if (r < 0) return hostFailure(errno, t->drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
  *found = r;
  return DONE;
}

// 1 if a name may be given to a new file or directory.
int creatableName(const std::string& name) {
  if (name.find_first_not_of('.') == std::string::npos) return 0;   // "", ".", ".." ...

  for (unsigned char c : name)
    if (c < 32 || c == '*' || c == '?' || c == ':' || c == '\\' || c == '/') return 0;
  return 1;
}

// The DOS names of comps below the drive root, joined by "\"; names that
// cannot be looked up are upper-cased as they stand.
std::string dosNamesOf(int drive, const std::vector<std::string>& comps) {
  std::string out;
  std::vector<std::string> walked;
  for (const std::string& c : comps) {
    HostEntry e;
    std::string dos = dosUpper(c);
    std::string dir = driveDir(drive, walked);
    if (resolveName(dir, c, 1, 0, &e) == 1 && (!e.dos.empty() || lookupName(dir, c, 1, 0, &e) == 1))
      dos = e.dos;
    if (!out.empty()) out += "\\";
    out += dos;
    walked.push_back(c);
  }
  return out;
}

int isCurrentOfSomeDrive(const std::string& hostDir) {
  std::string real = realOrNormal(hostDir);
  for (int d = 0; d < DOS_DRIVES; ++d) {
    if (drives[d].folder.empty()) continue;
    if (realOrNormal(driveDir(d, currentComps(d))) == real) return 1;
  }
  return 0;
}

// Holds a current directory of some drive at or below the host path.
int holdsCurrentOfSomeDrive(const std::string& hostPath) {
  std::string real = realOrNormal(hostPath);
  for (int d = 0; d < DOS_DRIVES; ++d) {
    if (drives[d].folder.empty()) continue;
    std::string cur = realOrNormal(driveDir(d, currentComps(d)));
    if (cur == real || (cur.compare(0, real.size(), real) == 0 && cur[real.size()] == '/')) return 1;
  }
  return 0;
}

// The slot for a new enumeration: one that has ended (or never ran), else
// the one left alone longest, so the enumerations of a walk down a tree
// stay alive while it descends.
int searchSlot() {
  int best = 0;
  for (int i = 0; i < SEARCH_SLOTS; ++i) {
    if (searches[i].next >= searches[i].entries.size()) return i;
    if (searches[i].lastUse < searches[best].lastUse) best = i;
  }
  return best;
}

OpenFile* fileOf(int handle) {
  ensureInit();
  int i = handle - FIRST_HANDLE;
  if (i < 0 || i >= MAX_HANDLES || files[i].fd < 0) {
    dosError = DOS_ERR_INVALID_HANDLE;
    return nullptr;
  }
  return &files[i];
}

int freeHandleSlot() {
  for (int i = 0; i < MAX_HANDLES; ++i)
    if (files[i].fd < 0) return i;
  return -1;
}

int takeHandle(int fd, int drive, int* handle) {
  int i = freeHandleSlot();
  files[i] = OpenFile{fd, drive, 0, 0, 0, 0};
  *handle = FIRST_HANDLE + i;
  return DONE;
}

}  // namespace

// --- Drives and directories -----------------------------------------------------

void dosInitDrives() {
  if (initialised)
    for (OpenFile& f : files)
      if (f.fd >= 0) close(f.fd);
  for (OpenFile& f : files) f.fd = -1;
  for (Search& s : searches) s = Search{};
  initialised = 1;
  for (int d = 0; d < DOS_DRIVES; ++d) {
    char variable[] = "ZTMAC_DRIVE_A";
    variable[sizeof variable - 2] = static_cast<char>('A' + d);
    const char* value = getenv(variable);
    std::string folder = value ? value : "";
    if (folder.empty() && d == DRIVE_C) folder = "/";
    if (!folder.empty()) {
      if (folder[0] != '/') {
        char cwd[PATH_MAX];
        folder = joinHost(getcwd(cwd, sizeof cwd) ? cwd : "/", folder);
      }
      folder = realOrNormal(folder);
    }
    drives[d] = Drive{folder, ""};
  }
  currentDrive = DRIVE_C;
  char cwd[PATH_MAX];
  std::vector<std::string> comps;
  int owner = getcwd(cwd, sizeof cwd) ? ownerDrive(realOrNormal(cwd), &comps) : -1;
  if (owner >= 0) {
    currentDrive = owner;
    std::string current;
    for (const std::string& c : comps) current += (current.empty() ? "" : "/") + c;
    drives[owner].current = current;
  } else if (chdir(drives[currentDrive].folder.c_str()) != 0) {
    // C: has no medium: the host stays where it was, as after dosSelectDrive.
  }
}

int dosDriveMapped(int drive) {
  ensureInit();
  return drive >= 0 && drive < DOS_DRIVES && !drives[drive].folder.empty();
}

const char* dosDriveFolder(int drive) {
  ensureInit();
  if (drive < 0 || drive >= DOS_DRIVES) return "";
  return drives[drive].folder.c_str();
}

int dosCurrentDrive() {
  ensureInit();
  return currentDrive;
}

int dosDriveCount() { return DOS_DRIVES; }

int dosSelectDrive(int drive) {
  if (!dosDriveMapped(drive)) {
    dosError = DOS_ERR_INVALID_DRIVE;
    return 0;
  }
  currentDrive = drive;
  if (chdir(driveDir(drive, currentComps(drive)).c_str()) != 0) {
    // A drive without medium: the host stays where it was, as DOS would.
  }
  return 1;
}

int dosGetCurrentDir(int drive, char* buf, int size) {
  ensureInit();
  int d = drive == 0 ? currentDrive : drive - 1;
  copyOut("", buf, size);
  if (!dosDriveMapped(d)) {
    dosError = DOS_ERR_INVALID_DRIVE;
    return 0;
  }
  std::string dos = dosNamesOf(d, currentComps(d));
  if (!fits(dos, size)) {
    dosError = DOS_ERR_PATH_NOT_FOUND;
    return 0;
  }
  copyOut(dos, buf, size);
  return 1;
}

int dosChangeDir(const char* path) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(path, ACCESS_READ, 0, &t, &e, &found);
    if (o != DONE) return o;
    if (!t.underDrive || (!t.last.empty() && (!found || !e.isDir))) {
      dosError = DOS_ERR_PATH_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    std::vector<std::string> comps = t.comps;
    if (!t.last.empty()) comps.push_back(e.host);
    std::string target = driveDir(t.drive, comps);
    if (t.drive == currentDrive && chdir(target.c_str()) != 0)
      return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
    std::string current;
    for (const std::string& c : comps) current += (current.empty() ? "" : "/") + c;
    drives[t.drive].current = current;
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosMakeDir(const char* path) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(path, ACCESS_WRITE, 0, &t, &e, &found);
    if (o != DONE) return o;
    if (found || t.last.empty()) {
      dosError = DOS_ERR_ACCESS_DENIED;
      return static_cast<int>(FAILED);
    }
    if (!creatableName(t.last)) {
      dosError = DOS_ERR_PATH_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    if (mkdir(joinHost(t.dir, t.last).c_str(), 0777) != 0)
      return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosRemoveDir(const char* path) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(path, ACCESS_WRITE, 0, &t, &e, &found);
    if (o != DONE) return o;
    if (t.last.empty()) {
      dosError = DOS_ERR_ACCESS_DENIED;
      return static_cast<int>(FAILED);
    }
    if (!found || !e.isDir) {
      dosError = DOS_ERR_PATH_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    std::string target = joinHost(t.dir, e.host);
    if (isCurrentOfSomeDrive(target)) {
      dosError = DOS_ERR_CURRENT_DIRECTORY;
      return static_cast<int>(FAILED);
    }
    if (rmdir(target.c_str()) != 0)
      return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

void dosFreeSpaceFromBytes(uint64_t totalBytes, uint64_t freeBytes, DosFreeSpace* space) {
  constexpr uint64_t SECTOR = 512;
  constexpr uint64_t MAX_CLUSTERS = 65535;
  uint64_t totalSectors = totalBytes / SECTOR;
  uint64_t perCluster = 1;
  while (perCluster < 64 && totalSectors / perCluster > MAX_CLUSTERS) perCluster *= 2;
  space->sectorsPerCluster = static_cast<uint16_t>(perCluster);
  space->bytesPerSector = static_cast<uint16_t>(SECTOR);
  space->totalClusters = static_cast<uint16_t>(std::min(totalSectors / perCluster, MAX_CLUSTERS));
  space->freeClusters = static_cast<uint16_t>(std::min(freeBytes / SECTOR / perCluster, MAX_CLUSTERS));
}

int dosGetFreeSpace(int drive, DosFreeSpace* space) {
  ensureInit();
  int d = drive == 0 ? currentDrive : drive - 1;
  if (!dosDriveMapped(d)) {
    dosError = DOS_ERR_INVALID_DRIVE;
    return 0;
  }
  int outcome = runAttempt([&]() {
    int o = checkDrive(d, ACCESS_READ, 1);
    if (o != DONE) return o;
    struct statvfs vfs;
    if (statvfs(drives[d].folder.c_str(), &vfs) != 0)
      return hostFailure(errno, d, ACCESS_READ, DOS_ERR_INVALID_DRIVE);
    dosFreeSpaceFromBytes(static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize,
                          static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize, space);
    return static_cast<int>(DONE);
  });
  if (outcome == IGNORED) {
    dosFreeSpaceFromBytes(0, 0, space);
    return 1;
  }
  return outcome == DONE;
}

// --- Finding files ---------------------------------------------------------------

int dosFindFirst(const char* pattern, uint8_t attr, DosFindRecord* record) {
  ensureInit();
  std::vector<HostEntry> matches;
  int outcome = runAttempt([&]() {
    Target t;
    int o = parsePath(pattern, ACCESS_READ, &t);
    if (o != DONE) return o;
    matches.clear();
    if (t.last.empty()) {
      dosError = DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    const uint8_t special = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
    auto wanted = [&](const HostEntry& e) { return (e.attr & special & ~attr) == 0; };
    if (!dosHasWildcards(t.last)) {
      HostEntry e;
      int r = resolveName(t.dir, t.last, t.hostForm, 1, &e);
      if (r == 1 && e.dos.empty()) r = lookupName(t.dir, t.last, t.hostForm, 1, &e);
      if (r < 0) return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
      if (r == 1 && wanted(e)) matches.push_back(e);
    } else {
      std::vector<HostEntry> list;
      if (!listDirectory(t.dir, 1, &list))
        return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
      int atRoot = t.underDrive && t.comps.empty();
      if (!atRoot && t.dir != "/") {
        const char* dots[] = {".", ".."};
        for (const char* dot : dots) {
          struct stat st;
          if (stat(joinHost(t.dir, dot).c_str(), &st) != 0) continue;
          HostEntry e{};
          e.host = e.dos = dot;
          e.isDir = 1;
          e.attr = DOS_ATTR_DIRECTORY;
          dosStampFromHostTime(st.st_mtim.tv_sec, &e.time, &e.date);
          if (wanted(e) && dosNameMatches(t.last, e.dos)) matches.push_back(e);
        }
      }
      for (const HostEntry& e : list)
        if (wanted(e) && dosNameMatches(t.last, e.dos)) matches.push_back(e);
    }
    if (matches.empty()) {
      dosError = DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    return static_cast<int>(DONE);
  });
  if (outcome != DONE) return 0;
  int slot = searchSlot();
  searches[slot] = Search{matches, 0, ++searchGeneration, ++searchClock};
  record->search = slot;
  record->generation = searchGeneration;
  return dosFindNext(record);
}

int dosFindNext(DosFindRecord* record) {
  ensureInit();
  int slot = record->search;
  if (slot < 0 || slot >= SEARCH_SLOTS || searches[slot].generation != record->generation ||
      searches[slot].next >= searches[slot].entries.size()) {
    dosError = DOS_ERR_NO_MORE_FILES;
    return 0;
  }
  searches[slot].lastUse = ++searchClock;
  const HostEntry& e = searches[slot].entries[searches[slot].next++];
  record->attr = e.attr;
  record->time = e.time;
  record->date = e.date;
  record->size = e.size;
  copyOut(e.dos, record->name, DOS_NAME_BYTES);
  return 1;
}

// --- Files -------------------------------------------------------------------------

int dosCreate(const char* name, uint8_t attr, int* handle) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, ACCESS_WRITE, 1, &t, &e, &found);
    if (o != DONE) return o;
    if (freeHandleSlot() < 0) {
      dosError = DOS_ERR_TOO_MANY_FILES;
      return static_cast<int>(FAILED);
    }
    if ((found && (e.isDir || (e.attr & DOS_ATTR_READONLY))) || (!found && !creatableName(t.last))) {
      dosError = DOS_ERR_ACCESS_DENIED;
      return static_cast<int>(FAILED);
    }
    std::string path = joinHost(t.dir, found ? e.host : t.last);
    int fd = found ? open(path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC)
                   : open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    takeHandle(fd, t.drive, handle);
    files[*handle - FIRST_HANDLE].makeReadOnly = attr & DOS_ATTR_READONLY;
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosOpen(const char* name, int mode, int* handle) {
  ensureInit();
  if (mode < DOS_OPEN_READ || mode > DOS_OPEN_READWRITE) {
    dosError = DOS_ERR_INVALID_ACCESS;
    return 0;
  }
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, mode == DOS_OPEN_READ ? ACCESS_READ : ACCESS_WRITE, 1, &t, &e, &found);
    if (o != DONE) return o;
    if (!found) {
      dosError = t.last.empty() ? DOS_ERR_ACCESS_DENIED : DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    if (freeHandleSlot() < 0) {
      dosError = DOS_ERR_TOO_MANY_FILES;
      return static_cast<int>(FAILED);
    }
    if (e.isDir || (mode != DOS_OPEN_READ && (e.attr & DOS_ATTR_READONLY))) {
      dosError = DOS_ERR_ACCESS_DENIED;
      return static_cast<int>(FAILED);
    }
    int flags = mode == DOS_OPEN_READ ? O_RDONLY : mode == DOS_OPEN_WRITE ? O_WRONLY : O_RDWR;
    int fd = open(joinHost(t.dir, e.host).c_str(), flags | O_CLOEXEC);
    if (fd < 0) return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_FILE_NOT_FOUND);
    return takeHandle(fd, t.drive, handle);
  });
  return outcome == DONE;
}

int dosRead(int handle, void* buffer, uint32_t count, uint32_t* got) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  *got = 0;
  int outcome = runAttempt([&]() {
    int o = checkDrive(f->drive, ACCESS_READ, 0);
    if (o != DONE) return o;
    ssize_t n;
    do {
      n = read(f->fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return hostFailure(errno == EBADF ? EACCES : errno, f->drive, ACCESS_READ, DOS_ERR_ACCESS_DENIED);
    *got = static_cast<uint32_t>(n);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosWrite(int handle, const void* buffer, uint32_t count, uint32_t* written) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  *written = 0;
  int outcome = runAttempt([&]() {
    int o = checkDrive(f->drive, ACCESS_WRITE, 0);
    if (o != DONE) return o;
    if (count == 0) {
      off_t here = lseek(f->fd, 0, SEEK_CUR);
      if (here < 0 || ftruncate(f->fd, here) != 0)
        return hostFailure(errno, f->drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
      return static_cast<int>(DONE);
    }
    const char* p = static_cast<const char*>(buffer);
    while (*written < count) {
      ssize_t n = write(f->fd, p + *written, count - *written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;  // disk full
      if (n < 0) return hostFailure(errno == EBADF ? EACCES : errno, f->drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
      *written += static_cast<uint32_t>(n);
    }
    return static_cast<int>(DONE);
  });
  return outcome == DONE || outcome == IGNORED;
}

int dosSeek(int handle, int32_t offset, int origin, uint32_t* position) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  int whence = origin == DOS_SEEK_START ? SEEK_SET : origin == DOS_SEEK_CURRENT ? SEEK_CUR : SEEK_END;
  if (origin < 0 || origin > 2) {
    dosError = DOS_ERR_FUNCTION;
    return 0;
  }
  off_t at = lseek(f->fd, offset, whence);
  if (at < 0 || at > 0xFFFFFFFFLL) {
    dosError = DOS_ERR_FUNCTION;
    return 0;
  }
  *position = static_cast<uint32_t>(at);
  return 1;
}

int dosClose(int handle) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  if (f->stampSet) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {dosHostTimeFromStamp(f->time, f->date), 0}};
    if (futimens(f->fd, times) != 0) {
      // The date is lost, as when DOS cannot write the directory entry.
    }
  }
  if (f->makeReadOnly) {
    struct stat st;
    if (fstat(f->fd, &st) == 0 && fchmod(f->fd, st.st_mode & ~0222) != 0) {
      // Stays writable: the attribute is advisory here.
    }
  }
  int closed = close(f->fd) == 0 || errno == EINTR;
  f->fd = -1;
  if (!closed) {   // the host could not keep what was written (a network file system)
    dosError = DOS_ERR_ACCESS_DENIED;
    return 0;
  }
  return 1;
}

int dosGetFileStamp(int handle, uint16_t* time, uint16_t* date) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  if (f->stampSet) {   // the stamp set holds, though writes since moved the host's
    *time = f->time;
    *date = f->date;
    return 1;
  }
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    dosError = DOS_ERR_INVALID_HANDLE;
    return 0;
  }
  dosStampFromHostTime(st.st_mtim.tv_sec, time, date);
  return 1;
}

int dosSetFileStamp(int handle, uint16_t time, uint16_t date) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  int outcome = runAttempt([&]() {
    int o = checkDrive(f->drive, ACCESS_WRITE, 0);
    if (o != DONE) return o;
    struct timespec times[2] = {{0, UTIME_OMIT}, {dosHostTimeFromStamp(time, date), 0}};
    if (futimens(f->fd, times) != 0)
      return hostFailure(errno, f->drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
    return static_cast<int>(DONE);
  });
  if (outcome != DONE) return 0;
  f->stampSet = 1;
  f->time = time;
  f->date = date;
  return 1;
}

int dosDelete(const char* name) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, ACCESS_WRITE, 1, &t, &e, &found);
    if (o != DONE) return o;
    if (!found || dosHasWildcards(t.last)) {
      dosError = DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    if (e.isDir || (e.attr & DOS_ATTR_READONLY)) {
      dosError = DOS_ERR_ACCESS_DENIED;
      return static_cast<int>(FAILED);
    }
    if (unlink(joinHost(t.dir, e.host).c_str()) != 0)
      return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_FILE_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosRename(const char* oldName, const char* newName) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target from, to;
    HostEntry e, other;
    int found, clash;
    int o = parseAndLookup(oldName, ACCESS_WRITE, 0, &from, &e, &found);
    if (o != DONE) return o;
    if (!found) {
      dosError = DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    o = parseAndLookup(newName, ACCESS_WRITE, 0, &to, &other, &clash);
    if (o != DONE) return o;
    std::string source = joinHost(from.dir, e.host);
    if (to.drive != from.drive) {
      dosError = DOS_ERR_NOT_SAME_DEVICE;
      return static_cast<int>(FAILED);
    }
    int same = clash && realOrNormal(joinHost(to.dir, other.host)) == realOrNormal(source);
    if ((clash && !same) || !creatableName(to.last) || (e.isDir && holdsCurrentOfSomeDrive(source))) {
      dosError = DOS_ERR_ACCESS_DENIED;
      return static_cast<int>(FAILED);
    }
    std::string target = joinHost(to.dir, to.last);
    int r = same ? rename(source.c_str(), target.c_str())
                 : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (r != 0 && !same && (errno == EINVAL || errno == ENOSYS)) r = rename(source.c_str(), target.c_str());
    if (r != 0) return hostFailure(errno, from.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosGetAttributes(const char* name, uint8_t* attr) {
  ensureInit();
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, ACCESS_READ, 1, &t, &e, &found);
    if (o != DONE) return o;
    if (!found) {
      dosError = t.last.empty() ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    *attr = e.attr;
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

// --- Names and the environment -------------------------------------------------------

int dosHostPath(const char* name, char* host, int size) {
  ensureInit();
  copyOut("", host, size);
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, ACCESS_READ, 0, &t, &e, &found);
    if (o != DONE) return o;
    std::string path = joinHost(t.dir, found ? e.host : t.last);
    if (!fits(path, size)) {
      dosError = DOS_ERR_PATH_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    copyOut(path, host, size);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosDosPath(const char* host, char* dos, int size) {
  ensureInit();
  copyOut("", dos, size);
  std::string path = host ? host : "";
  if (path.empty() || path[0] != '/') {
    dosError = DOS_ERR_PATH_NOT_FOUND;
    return 0;
  }
  std::vector<std::string> comps;
  int drive = ownerDrive(realOrNormal(path), &comps);
  if (drive < 0) {
    dosError = DOS_ERR_PATH_NOT_FOUND;
    return 0;
  }
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dosNamesOf(drive, comps);
  if (!fits(out, size)) {
    dosError = DOS_ERR_PATH_NOT_FOUND;
    return 0;
  }
  copyOut(out, dos, size);
  return 1;
}

int dosGetPath(char* buf, int size) {
  ensureInit();
  copyOut("", buf, size);
  const char* value = getenv("PATH");
  if (!value) return 0;
  std::string out;
  int first = 1;
  for (const std::string& element : splitOn(value, ":")) {
    std::string dos;
    if (!element.empty() && element[0] == '/') {
      char converted[PATH_MAX];
      if (!dosDosPath(element.c_str(), converted, sizeof converted)) continue;
      dos = converted;
    } else {
      dos = element;
      std::replace(dos.begin(), dos.end(), '/', '\\');
    }
    std::string joined = out + (first ? "" : ";") + dos;
    if (!fits(joined, size)) continue;
    out = joined;
    first = 0;
  }
  copyOut(out, buf, size);
  return 1;
}

// --- Dates -------------------------------------------------------------------------------

void dosStampFromHostTime(int64_t seconds, uint16_t* time, uint16_t* date) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&t, &local) || local.tm_year < 80) {
    *time = 0;
    *date = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  if (local.tm_year > 207) {
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  *date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

int64_t dosHostTimeFromStamp(uint16_t time, uint16_t date) {
  struct tm local{};
  local.tm_year = 80 + (date >> 9);
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

// --- Critical errors -----------------------------------------------------------------------

DosCriticalHandler dosSetCriticalHandler(DosCriticalHandler handler) {
  DosCriticalHandler before = criticalHandler;
  criticalHandler = handler;
  return before;
}

void dosInjectCriticalError(int drive, int code, int count) {
  if (drive < 0 || drive >= DOS_DRIVES) return;
  injected[drive].code = code;
  injected[drive].count = count;
}

void dosClearInjectedErrors() {
  for (auto& i : injected) i = {0, 0};
}

// --- Saving into a file --------------------------------------------------------------------

namespace {

// Copies the file at fd (size bytes) into out.
int copyContents(int in, int out, off_t size) {
  char buf[65536];
  off_t done = 0;
  while (done < size) {
    ssize_t n = pread(in, buf, sizeof buf, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    for (ssize_t w = 0; w < n;) {
      ssize_t m = write(out, buf + w, static_cast<size_t>(n - w));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) {
        if (m == 0) errno = ENOSPC;
        return 0;
      }
      w += m;
    }
    done += n;
  }
  return 1;
}

int writeAll(int fd, const void* data, size_t length, off_t at) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = pwrite(fd, p, length, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    p += n;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return 1;
}

// One attempt of dosPatchFile on the resolved host path.
int patchAttempt(const std::string& path, int drive, uint32_t offset, const void* marker,
                 int markerLength, const void* data, int length) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return hostFailure(errno, drive, ACCESS_READ, DOS_ERR_FILE_NOT_FOUND);
  uint64_t end = static_cast<uint64_t>(offset) + markerLength + length;
  if (!S_ISREG(st.st_mode) || hostReadOnly(path, st) || end > static_cast<uint64_t>(st.st_size)) {
    dosError = DOS_ERR_ACCESS_DENIED;
    return FAILED;
  }
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return hostFailure(errno, drive, ACCESS_READ, DOS_ERR_FILE_NOT_FOUND);
  std::vector<char> found(static_cast<size_t>(markerLength));
  ssize_t got = pread(in, found.data(), found.size(), offset);
  if (got != markerLength || std::memcmp(found.data(), marker, found.size()) != 0) {
    close(in);
    dosError = DOS_ERR_ACCESS_DENIED;
    return FAILED;
  }
  size_t slash = path.rfind('/');
  std::string temp = path.substr(0, slash + 1) + ".ztmac-save-XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) {
    int err = errno;
    close(in);
    return hostFailure(err, drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  int ok = copyContents(in, out, st.st_size) &&
           writeAll(out, data, static_cast<size_t>(length), static_cast<off_t>(offset) + markerLength) &&
           fchmod(out, st.st_mode & 07777) == 0 &&
           ((st.st_uid == geteuid() && st.st_gid == getegid()) || fchown(out, st.st_uid, st.st_gid) == 0) &&
           fsync(out) == 0 && futimens(out, times) == 0;
  int err = errno;
  close(in);
  if (close(out) != 0 && ok) {
    ok = 0;
    err = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = 0;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return hostFailure(err, drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
  }
  return DONE;
}

}  // namespace

int dosOpenProgramFile(int* handle) {
  ensureInit();
  if (freeHandleSlot() < 0) {
    dosError = DOS_ERR_TOO_MANY_FILES;
    return 0;
  }
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    dosError = DOS_ERR_FILE_NOT_FOUND;
    return 0;
  }
  takeHandle(fd, -1, handle);   // -1: no drive, so no critical errors
  return 1;
}

namespace {

struct AddressLookup {
  uintptr_t address;
  uint64_t offset;
  int found;
};

// Looks the address up in the segments the first object (the program
// itself) loaded from its file; stops after that object.
int lookUpInProgram(struct dl_phdr_info* info, size_t, void* data) {
  AddressLookup* lookup = static_cast<AddressLookup*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type != PT_LOAD || lookup->address < start ||
        lookup->address >= start + segment.p_filesz)
      continue;
    lookup->offset = segment.p_offset + (lookup->address - start);
    lookup->found = 1;
  }
  return 1;
}

}  // namespace

int dosProgramFileOffset(const void* address, uint32_t* offset) {
  AddressLookup lookup{reinterpret_cast<uintptr_t>(address), 0, 0};
  dl_iterate_phdr(lookUpInProgram, &lookup);
  if (!lookup.found || lookup.offset > 0xFFFFFFFFu) {
    dosError = DOS_ERR_FILE_NOT_FOUND;
    return 0;
  }
  *offset = static_cast<uint32_t>(lookup.offset);
  return 1;
}

int dosPatchFile(const char* name, uint32_t offset, const void* marker, int markerLength,
                 const void* data, int length) {
  ensureInit();
  if (markerLength < 0 || length < 0) {
    dosError = DOS_ERR_FUNCTION;
    return 0;
  }
  int outcome = runAttempt([&]() {
    Target t;
    HostEntry e;
    int found;
    int o = parseAndLookup(name, ACCESS_WRITE, 0, &t, &e, &found);
    if (o != DONE) return o;
    if (!found || e.isDir) {
      dosError = found ? DOS_ERR_ACCESS_DENIED : DOS_ERR_FILE_NOT_FOUND;
      return static_cast<int>(FAILED);
    }
    std::string path = realOrNormal(joinHost(t.dir, e.host));  // a link: its target
    return patchAttempt(path, t.drive, offset, marker, markerLength, data, length);
  });
  return outcome == DONE;
}
