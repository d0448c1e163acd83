// Paths and names of the DOS file services: reading a host directory with
// the DOS names of its entries, resolving a DOS name (or a host name) back to
// its host entry, parsing a path into its directory and last name, and the
// DOS form of host paths and of PATH.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"
#include "platform/dosnames.h"

namespace dosfs_private {

// Attribute, stamp and size of an entry of dir from its stat record.
void fillDetails(const std::string& dir, const struct stat& st, HostEntry* e) {
  e->attr = e->isDir ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
  if (!e->isDir && hostReadOnly(joinHost(dir, e->host), st)) e->attr |= DOS_ATTR_READONLY;
  if (e->host[0] == '.') e->attr |= DOS_ATTR_HIDDEN;
  dosStampFromHostTime(st.st_mtim.tv_sec, &e->time, &e->date);
  e->size = e->isDir                    ? 0
            : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu
                                        : static_cast<uint32_t>(st.st_size);
}

// Reads a directory: its directories and regular files (symbolic links
// followed), sorted by host name, with DOS names; with details, also the
// attribute, stamp and size; *links (when given) 1 if it holds a symbolic
// link. 0 with errno set when it cannot be read.
int listDirectory(const std::string& dir, int details, std::vector<HostEntry>* out, int* links) {
  out->clear();
  if (links) *links = 0;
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
    if (links && (type == DT_LNK || (type == DT_UNKNOWN &&
                                     fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                     S_ISLNK(st.st_mode))))
      *links = 1;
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

namespace {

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

}  // namespace

// Looks a name up in dir, through its index when one can be trusted, else
// by listing it: 1 found (entry filled), 0 not there, -1 the directory could
// not be read (errno set).
int lookupName(const std::string& dir, const std::string& name, int hostForm, int details,
               HostEntry* entry) {
  int r = indexLookup(dir, name, hostForm, entry);
  if (r == 0) return 0;
  if (r < 0) {
    std::vector<HostEntry> list;
    if (!listDirectory(dir, 0, &list)) return -1;
    int i = findEntry(list, name, hostForm);
    if (i < 0) return 0;
    *entry = list[i];
  }
  struct stat st;
  if (details) {
    if (stat(joinHost(dir, entry->host).c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
    fillDetails(dir, st, entry);
  }
  return 1;
}

namespace {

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
    if ((!asDos && !anyCase) || std::strcmp(host, ".") == 0 || std::strcmp(host, "..") == 0)
      continue;
    unsigned char type = de->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat st;
      type = fstatat(dirfd(d), host, &st, 0) != 0 ? DT_UNKNOWN
             : S_ISDIR(st.st_mode)                ? DT_DIR
             : S_ISREG(st.st_mode)                ? DT_REG
                                                  : DT_UNKNOWN;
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

}  // namespace

// Looks a name up as lookupName does, without naming every entry of dir:
// a name that is its own DOS name on the host takes one stat, any other
// name the directory's index or, without one, one pass over the directory
// (a name that may be an alias a listing). entry->dos is filled when it
// comes for free, else "".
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
    if (kind < 0 && errno != ENOENT && errno != ENOTDIR)
      return lookupName(dir, name, hostForm, details, entry);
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
  r = indexLookup(dir, name, hostForm, entry);
  if (r < 0) r = scanForName(dir, name, key, entry);
  if (r == 1 && details) {
    struct stat st;
    if (stat(joinHost(dir, entry->host).c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
    fillDetails(dir, st, entry);
  }
  return r;
}

namespace {

int parseHostPath(const std::string& path, Target* t) {
  std::string absolute =
      path[0] == '/' ? path : joinHost(driveDir(currentDrive, currentComps(currentDrive)), path);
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

}  // namespace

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
      return failWith(DOS_ERR_INVALID_DRIVE);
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
        return failWith(DOS_ERR_PATH_NOT_FOUND);
      }
      t->comps.pop_back();
      continue;
    }
    HostEntry e;
    int found = resolveName(driveDir(drive, t->comps), part, 0, 0, &e);
    if (found < 0) return hostFailure(errno, drive, ACCESS_READ, DOS_ERR_PATH_NOT_FOUND);
    if (!found || !e.isDir) {
      return failWith(DOS_ERR_PATH_NOT_FOUND);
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
  if (name.find_first_not_of('.') == std::string::npos) return 0;  // "", ".", ".." ...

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

}  // namespace dosfs_private

using namespace dosfs_private;

// --- Names and the environment -------------------------------------------------------

int dosHostPath(const char* name, char* host, int size) {
  copyOut("", host, size);
  int outcome = runOnName(name, ACCESS_READ, 0, [&](Target& t, HostEntry& e, int found) {
    std::string path = joinHost(t.dir, found ? e.host : t.last);
    if (!fits(path, size)) {
      return failWith(DOS_ERR_PATH_NOT_FOUND);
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
  std::string out =
      std::string(1, static_cast<char>('A' + drive)) + ":\\" + dosNamesOf(drive, comps);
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
