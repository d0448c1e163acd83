// DOS file services on the host file system (see dosfs.h for the rules):
// the drives, their current directories, directories made and removed, free
// space and DOS dates. Paths and names, critical errors, enumerations and
// handles have their own files (dosfs_*.cpp) over dosfs_private.h.
#include "platform/dosfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dosfs_private.h"

// Keeps the drive table and carries out the directory, free-space and date calls on it. The calls
// that take a path hand a lambda to runOnName, which supplies the parsed Target and the host entry
// found; the lambda returns an outcome, and only DONE becomes a result of 1. Drive numbers index
// the shared table, which ensureInit fills on first use. The host's working directory is moved
// together with the current drive's entry, so code that changes one has to keep the other in step.
uint16_t dosError;

namespace dosfs_private {

// An empty folder marks an unmapped drive. The current directory is held as host names, not DOS
// names, joined by "/" with no leading slash, and is "" at the drive's root.
Drive drives[DOS_DRIVES];
int currentDrive = DRIVE_C;

namespace {

int initialised = 0;

// Lexically normalised absolute path ("." and ".." folded, no double "/").
std::string normaliseHost(const std::string& path) {
  std::vector<std::string> out;
  for (const std::string& part : splitOn(path, "/")) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped, so "/a/../../b" gives "/b".
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string result;
  for (const std::string& part : out) result += "/" + part;
  return result.empty() ? "/" : result;
}

int isCurrentOfSomeDrive(const std::string& hostDir) {
  // Both sides are resolved, so a directory reached through a symbolic link, or lying under two
  // drives' folders, is still recognised.
  std::string real = realOrNormal(hostDir);
  for (int d = 0; d < DOS_DRIVES; ++d) {
    if (drives[d].folder.empty()) continue;
    if (realOrNormal(driveDir(d, currentComps(d))) == real) return 1;
  }
  return 0;
}

}  // namespace

void ensureInit() {
  if (!initialised) dosInitDrives();
}

std::string joinHost(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  // A drive folder of "/" already ends in the separator: "/" and "etc" give "/etc", not "//etc".
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string driveDir(int drive, const std::vector<std::string>& comps) {
  std::string path = drives[drive].folder;
  for (const std::string& c : comps) path = joinHost(path, c);
  return path;
}

// Empty parts are kept: "/a" gives "" and "a", and an empty text gives one empty part. Callers
// that want only names must filter them or test first.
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
  // Without this test splitOn would return one empty name, and the root would not be an empty
  // list.
  if (drives[drive].current.empty()) return comps;
  return splitOn(drives[drive].current, "/");
}

std::string realOrNormal(const std::string& path) {
  char buf[PATH_MAX];
  // realpath fails for a path that does not exist, such as the folder of a drive without medium;
  // the lexical form then serves, which takes the path as absolute.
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
    // The character after the prefix must be "/", so "/data/work" does not hold "/data/workshop".
    // The root needs its own case because its "/" is itself the separator.
    int holds = f == "/" || (path.compare(0, f.size(), f) == 0 &&
                             (path.size() == f.size() || path[f.size()] == '/'));
    // The strict comparison leaves a folder mapped twice to the lower drive letter.
    if (holds && (best < 0 || f.size() > bestLength)) {
      best = d;
      bestLength = f.size();
    }
  }
  if (best >= 0 && comps) {
    comps->clear();
    // With the folder "/data", "/data/work/src" leaves "/work/src"; the empty part before the
    // first slash is dropped, giving "work" and "src".
    std::string rest = drives[best].folder == "/" ? path : path.substr(bestLength);
    for (const std::string& part : splitOn(rest, "/"))
      if (!part.empty()) comps->push_back(part);
  }
  return best;
}

// The file itself cannot be written by the user. A read-only file system
// does not count: writing there raises "write protected", as on a diskette.
int hostReadOnly(const std::string& path, const struct stat& st) {
  // The mode bits are tested first because the superuser passes the access check below even on a
  // file with no write bit set.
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
  // Strictly less, to leave room for the NUL: 12 characters need a size of 13.
  return size > 0 && text.size() < static_cast<size_t>(size);
}

// Holds a current directory of some drive at or below the host path.
int holdsCurrentOfSomeDrive(const std::string& hostPath) {
  std::string real = realOrNormal(hostPath);
  for (int d = 0; d < DOS_DRIVES; ++d) {
    if (drives[d].folder.empty()) continue;
    std::string cur = realOrNormal(driveDir(d, currentComps(d)));
    // Equality is ruled out first, so a current directory that begins with the path is longer than
    // it and the index stays inside the string.
    if (cur == real || (cur.compare(0, real.size(), real) == 0 && cur[real.size()] == '/'))
      return 1;
  }
  return 0;
}

}  // namespace dosfs_private

using namespace dosfs_private;

// --- Drives and directories -----------------------------------------------------

void dosInitDrives() {
  // Must come before the flag is set below: the argument tells whether the drives had been set up
  // before, and is 0 on the first run.
  closeAllHandles(initialised);
  endAllSearches();
  dropIndexes();
  initialised = 1;
  for (int d = 0; d < DOS_DRIVES; ++d) {
    char variable[] = "ZTMAC_DRIVE_A";
    // The array size counts the NUL, so size - 2 is the index of the final letter.
    variable[sizeof variable - 2] = static_cast<char>('A' + d);
    const char* value = getenv(variable);
    // An empty variable counts as unset: C: then falls back to "/", and any other drive stays
    // unmapped.
    std::string folder(value && *value ? value : d == DRIVE_C ? "/" : "");
    if (!folder.empty()) {
      if (folder[0] != '/') {
        char cwd[PATH_MAX];
        folder = joinHost(getcwd(cwd, sizeof cwd) ? cwd : "/", folder);
      }
      // Resolving the folder also removes a trailing slash, which the prefix test in ownerDrive
      // relies on.
      folder = realOrNormal(folder);
    }
    drives[d] = Drive{folder, ""};
  }
  currentDrive = DRIVE_C;
  char cwd[PATH_MAX];
  std::vector<std::string> comps;
  // With C: at "/" and D: at "/data/work", starting in "/data/work/src" makes D: current with
  // "src" as its directory. No chdir is needed then, since the host already stands there.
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
  // The pointer leads into the drive table, so it holds only until dosInitDrives rebuilds the
  // entry.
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
  // Cleared before the checks, so that each failure below leaves "" in the buffer.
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
  int outcome = runOnName(path, ACCESS_READ, 0, [&](Target& t, HostEntry& e, int found) {
    if (!t.underDrive || (!t.last.empty() && (!found || !e.isDir))) {
      return failWith(DOS_ERR_PATH_NOT_FOUND);
    }
    std::vector<std::string> comps = t.comps;
    // The host name found is stored, not the name typed, which may be an alias; driveDir can then
    // rebuild the host path from it.
    if (!t.last.empty()) comps.push_back(e.host);
    std::string target = driveDir(t.drive, comps);
    // Only the current drive moves the host process. The chdir comes before the table is updated,
    // so a refusal leaves the drive's directory as it was.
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
  int outcome = runOnName(path, ACCESS_WRITE, 0, [&](Target& t, HostEntry&, int found) {
    if (found || t.last.empty()) {
      return failWith(DOS_ERR_ACCESS_DENIED);
    }
    if (!creatableName(t.last)) {
      return failWith(DOS_ERR_PATH_NOT_FOUND);
    }
    if (mkdir(joinHost(t.dir, t.last).c_str(), 0777) != 0)
      return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosRemoveDir(const char* path) {
  int outcome = runOnName(path, ACCESS_WRITE, 0, [&](Target& t, HostEntry& e, int found) {
    if (t.last.empty()) {
      return failWith(DOS_ERR_ACCESS_DENIED);
    }
    if (!found || !e.isDir) {
      return failWith(DOS_ERR_PATH_NOT_FOUND);
    }
    std::string target = joinHost(t.dir, e.host);
    // Checked before rmdir, which can succeed on an empty directory that some drive still has as
    // its current one. A directory that is not empty is left to rmdir, whose error ordinaryError
    // turns into 5.
    if (isCurrentOfSomeDrive(target)) {
      return failWith(DOS_ERR_CURRENT_DIRECTORY);
    }
    if (rmdir(target.c_str()) != 0)
      return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosScanMayEnter(const char* path) {
  int outcome = runOnName(path, ACCESS_READ, 0, [&](Target& t, HostEntry& e, int found) {
    struct stat own, drive;
    std::string host = found ? joinHost(t.dir, e.host) : t.dir;
    // lstat does not follow a link, so a symbolic link fails the directory test. The device number
    // must equal that of the drive's folder, which turns away mount points.
    if ((!found && !t.last.empty()) || lstat(host.c_str(), &own) != 0 ||
        stat(drives[t.drive].folder.c_str(), &drive) != 0 || !S_ISDIR(own.st_mode) ||
        own.st_dev != drive.st_dev) {
      return failWith(DOS_ERR_PATH_NOT_FOUND);
    }
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

void dosFreeSpaceFromBytes(uint64_t totalBytes, uint64_t freeBytes, DosFreeSpace* space) {
  constexpr uint64_t SECTOR = 512;
  constexpr uint64_t MAX_CLUSTERS = 65535;
  uint64_t totalSectors = totalBytes / SECTOR;
  // A disk of 104857600 bytes has 204800 sectors; 1 and 2 sectors per cluster give too many
  // clusters, 4 give 51200. At the limit of 64 the count is clamped, and 65535 * 64 * 512 is still
  // below 2^31.
  uint64_t perCluster = 1;
  while (perCluster < 64 && totalSectors / perCluster > MAX_CLUSTERS) perCluster *= 2;
  space->sectorsPerCluster = static_cast<uint16_t>(perCluster);
  space->bytesPerSector = static_cast<uint16_t>(SECTOR);
  space->totalClusters = static_cast<uint16_t>(std::min(totalSectors / perCluster, MAX_CLUSTERS));
  space->freeClusters =
      static_cast<uint16_t>(std::min(freeBytes / SECTOR / perCluster, MAX_CLUSTERS));
  space->freeBytes = freeBytes;
}

int dosGetFreeSpace(int drive, DosFreeSpace* space) {
  ensureInit();
  int d = drive == 0 ? currentDrive : drive - 1;
  if (!dosDriveMapped(d)) {
    dosError = DOS_ERR_INVALID_DRIVE;
    return 0;
  }
  int outcome = runAttempt([&]() {
    // Checked inside the attempt, so a retry tests the drive again.
    int o = checkDrive(d, ACCESS_READ, 1);
    if (o != DONE) return o;
    struct statvfs vfs;
    if (statvfs(drives[d].folder.c_str(), &vfs) != 0)
      return hostFailure(errno, d, ACCESS_READ, DOS_ERR_INVALID_DRIVE);
    // f_bavail leaves out blocks reserved for privileged users. Widening before the multiplication
    // keeps the byte counts from overflowing where the fields are 32 bits.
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

// --- Dates -------------------------------------------------------------------------------

void dosStampFromHostTime(int64_t seconds, uint16_t* time, uint16_t* date) {
  // 2024-03-15 14:30:20 packs to the date 44 << 9 | 3 << 5 | 15 = 22639 and the time 14 << 11 | 30
  // << 5 | 10 = 29642; seconds are stored halved.
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&t, &local) || local.tm_year < 80) {
    *time = 0;
    *date = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  // tm_year counts from 1900, so 207 is 2107, the last year that fits the seven bits counted from
  // 1980.
  if (local.tm_year > 207) {
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  *date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                local.tm_mday);
  *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

int64_t dosHostTimeFromStamp(uint16_t time, uint16_t date) {
  struct tm local {};
  local.tm_year = 80 + (date >> 9);
  // DOS months run from 1 and tm_mon from 0. A zero date word gives month -1 and day 0, which
  // mktime normalises to 1979-11-30.
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  // Lets mktime work out whether daylight saving time applied on that date, which the DOS words do
  // not record.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}
