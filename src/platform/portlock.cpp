#include "platform/portlock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LOCK_PATH_BYTES = PATH_MAX;
constexpr int TAKE_OVER_ATTEMPTS = 4;

// The lock file of each slot, read by the signal handler while its flag is
// set; owner is the process that made it (a forked child that exits must
// not remove its parent's lock).
char lockFiles[PORT_LOCK_SLOTS][LOCK_PATH_BYTES];
volatile sig_atomic_t lockFileSet[PORT_LOCK_SLOTS];
volatile sig_atomic_t lockOwner[PORT_LOCK_SLOTS];

const char* lockFolder() {
  const char* dir = std::getenv(PORT_LOCK_DIR_VARIABLE);
  return (dir && *dir) ? dir : PORT_LOCK_DIR_DEFAULT;
}

// The lock file of the device at path: its real path below /dev with "/"
// as "_", or its last name when it lies elsewhere. 0 when it does not fit.
int lockFileName(const char* path, char* out, int cap) {
  char real[PATH_MAX];
  const char* p = realpath(path, real) ? real : path;
  const char* name;
  if (std::strncmp(p, "/dev/", 5) == 0) {
    name = p + 5;
  } else {
    const char* slash = std::strrchr(p, '/');
    name = slash ? slash + 1 : p;
  }
  char flat[PATH_MAX];
  std::size_t i = 0;
  for (; name[i] && i + 1 < sizeof flat; ++i) flat[i] = name[i] == '/' ? '_' : name[i];
  flat[i] = 0;
  int n = std::snprintf(out, static_cast<size_t>(cap), "%s/LCK..%s", lockFolder(), flat);
  return n > 0 && n < cap && flat[0] != 0;
}

// The PID a lock file holds (ten characters, padded with blanks, and a
// newline); 0 when it cannot be read or holds no PID.
int lockFilePid(const char* file) {
  int fd = open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = 0;
  char* end;
  errno = 0;
  long pid = std::strtol(text, &end, 10);
  while (*end == ' ' || *end == '\n') ++end;
  if (errno != 0 || end == text || *end != 0 || pid <= 0 || pid > INT_MAX) return 0;
  return static_cast<int>(pid);
}

// 1 while process pid exists and has not ended (a zombie holds no line).
int processAlive(int pid) {
  if (pid <= 0) return 0;
  if (kill(pid, 0) != 0 && errno == ESRCH) return 0;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  char text[512];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 1;
  text[n] = 0;
  const char* rest = std::strrchr(text, ')');
  return !(rest && (rest[1] == ' ') && (rest[2] == 'Z' || rest[2] == 'X'));
}

// The process that holds an flock on the file st describes, from
// /proc/locks; 0 when none is found.
int flockHolder(const struct stat& st) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  char line[256];
  int holder = 0;
  while (holder == 0 && std::fgets(line, sizeof line, locks)) {
    char kind[16];
    int pid;
    unsigned devMajor, devMinor;
    unsigned long inode;
    if (std::strstr(line, "->") != nullptr) continue;  // a waiter, not a holder
    if (std::sscanf(line, "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &devMajor, &devMinor,
                    &inode) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && devMajor == major(st.st_dev) &&
        devMinor == minor(st.st_dev) && inode == st.st_ino)
      holder = pid;
  }
  std::fclose(locks);
  return holder;
}

// Writes this process's lock file for the device into the slot: made
// whole under a temporary name and linked to its own, so that nobody reads
// half of it. A stale one is removed first. 1 when it is made, or when no
// lock file can be made there; 0 when a live process holds it (*holder).
int takeLockFile(int slot, const char* path, int* holder) {
  const char* dir = lockFolder();
  char file[LOCK_PATH_BYTES], temp[LOCK_PATH_BYTES];
  if (access(dir, W_OK | X_OK) != 0 || !lockFileName(path, file, sizeof file)) return 1;
  int n = std::snprintf(temp, sizeof temp, "%s/LTMP.%d.%d", dir, static_cast<int>(getpid()), slot);
  if (n <= 0 || n >= static_cast<int>(sizeof temp)) return 1;
  unlink(temp);
  int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  char text[16];
  int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  int written = write(fd, text, static_cast<size_t>(length)) == length;
  fchmod(fd, 0644);  // readable by every tool whatever the umask
  close(fd);
  if (!written) {
    unlink(temp);
    return 1;
  }
  int outcome = 0;
  for (int attempt = 0; attempt < TAKE_OVER_ATTEMPTS && outcome == 0; ++attempt) {
    if (link(temp, file) == 0) {
      outcome = 1;
      break;
    }
    if (errno != EEXIST) {
      outcome = 2;  // the folder takes no lock file after all: go on without
      break;
    }
    int pid = lockFilePid(file);
    // This process has no lock of this device yet (its flock was free), so
    // its own PID there is a dead process's that had the same number.
    if (pid != getpid() && processAlive(pid)) {
      *holder = pid;
      outcome = -1;
      break;
    }
    unlink(file);  // stale: its process is gone
  }
  // A name that cannot be taken over (a folder in its place) holds no one
  // back: the flock still keeps the device this program's alone.
  if (outcome == 0) outcome = 2;
  unlink(temp);
  if (outcome == 1) {
    std::strcpy(lockFiles[slot], file);
    lockOwner[slot] = getpid();
    lockFileSet[slot] = 1;
  }
  return outcome > 0;
}

// The holder of the device at path (st: its stat record, or null): the
// PID of its lock file while that process lives, else the flock holder.
int heldBy(const char* path, const struct stat* st) {
  char file[LOCK_PATH_BYTES];
  int pid = lockFileName(path, file, sizeof file) ? lockFilePid(file) : 0;
  if (processAlive(pid)) return pid;
  return st ? flockHolder(*st) : 0;
}

int validSlot(int slot) { return slot >= 0 && slot < PORT_LOCK_SLOTS; }

}  // namespace

int portLockTake(int slot, int fd, const char* path, int* holder) {
  *holder = 0;
  if (!validSlot(slot)) return 0;
  portLockRelease(slot, -1);
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0 && errno == EWOULDBLOCK) {
    struct stat st;
    *holder = heldBy(path, fstat(fd, &st) == 0 ? &st : nullptr);
    return 0;
  }
  // A device that takes no flock still gets the lock file and TIOCEXCL.
  if (!takeLockFile(slot, path, holder)) {
    flock(fd, LOCK_UN);
    return 0;
  }
  return 1;
}

void portLockExclude(int fd) { ioctl(fd, TIOCEXCL); }

void portLockRelease(int slot, int fd) {
  if (!validSlot(slot)) return;
  if (fd >= 0) ioctl(fd, TIOCNXCL);
  if (lockFileSet[slot]) {
    lockFileSet[slot] = 0;
    if (lockOwner[slot] == getpid()) unlink(lockFiles[slot]);
  }
  lockFiles[slot][0] = 0;
}

void portLockReleaseAll() {
  for (int i = 0; i < PORT_LOCK_SLOTS; ++i) {
    if (lockFileSet[i] && lockOwner[i] == getpid()) {
      lockFileSet[i] = 0;
      unlink(lockFiles[i]);
    }
  }
}

int portLockHolder(const char* path) {
  struct stat st;
  return heldBy(path, stat(path, &st) == 0 ? &st : nullptr);
}

const char* portLockFile(int slot) { return validSlot(slot) ? lockFiles[slot] : ""; }

int portLockProgramName(int pid, char* name, int cap) {
  if (pid <= 0 || cap < 2) return 0;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/comm", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = read(fd, name, static_cast<size_t>(cap - 1));
  close(fd);
  if (n <= 0) return 0;
  while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == 0)) --n;
  name[n] = 0;
  return n > 0;
}
