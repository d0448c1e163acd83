#include "partner/linelock.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char lockFile[PATH_MAX];  // "" when the partner holds none
bool taken = false;

const char* lockFolder() {
  const char* dir = getenv("ZTMAC_LOCK_DIR");
  return dir && *dir ? dir : "/run/lock";
}

// The lock file of the device: its real path below /dev with "/" as "_".
bool lockFileOf(const char* path, char* out, size_t cap) {
  char real[PATH_MAX];
  const char* p = realpath(path, real) ? real : path;
  const char* slash = strrchr(p, '/');
  const char* name = strncmp(p, "/dev/", 5) == 0 ? p + 5 : slash ? slash + 1 : p;
  char flat[PATH_MAX];
  size_t i = 0;
  for (; name[i] && i + 1 < sizeof flat; i++) flat[i] = name[i] == '/' ? '_' : name[i];
  flat[i] = 0;
  const int n = snprintf(out, cap, "%s/LCK..%s", lockFolder(), flat);
  return n > 0 && static_cast<size_t>(n) < cap && flat[0];
}

// The PID a lock file holds, 0 when none can be read.
int pidIn(const char* file) {
  const int fd = open(file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = 0;
  char* end;
  const long pid = strtol(text, &end, 10);
  while (*end == ' ' || *end == '\n') end++;
  return end != text && *end == 0 && pid > 0 && pid <= INT_MAX ? static_cast<int>(pid) : 0;
}

bool alive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

// Writes the lock file (whole under a temporary name, then linked to its
// own). true when made or when none can be made there; false when a live
// process holds it (*holder).
bool makeLockFile(const char* path, int* holder) {
  char file[PATH_MAX], temp[PATH_MAX];
  const char* dir = lockFolder();
  if (access(dir, W_OK | X_OK) != 0 || !lockFileOf(path, file, sizeof file)) return true;
  const int n = snprintf(temp, sizeof temp, "%s/LTMP.%d", dir, static_cast<int>(getpid()));
  if (n <= 0 || static_cast<size_t>(n) >= sizeof temp) return true;
  unlink(temp);
  const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  char text[16];
  const int length = snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(fd, text, length) == length;
  fchmod(fd, 0644);
  close(fd);
  bool made = false, refused = false;
  for (int attempt = 0; written && attempt < 4 && !made && !refused; attempt++) {
    if (link(temp, file) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      break;  // the folder takes none after all
    } else {
      const int pid = pidIn(file);
      if (pid != getpid() && alive(pid)) {
        *holder = pid;
        refused = true;
      } else {
        unlink(file);  // stale
      }
    }
  }
  unlink(temp);
  if (made) strcpy(lockFile, file);
  return !refused;
}

}  // namespace

int lineHolder(const char* path) {
  char file[PATH_MAX];
  const int pid = lockFileOf(path, file, sizeof file) ? pidIn(file) : 0;
  return alive(pid) ? pid : 0;
}

int takeLine(int fd, const char* path, int* holder) {
  *holder = 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    *holder = lineHolder(path);
    return 0;
  }
  if (!makeLockFile(path, holder)) {
    flock(fd, LOCK_UN);
    return 0;
  }
  ioctl(fd, TIOCEXCL);
  taken = true;
  return 1;
}

void releaseLine(int fd) {
  if (!taken) return;
  taken = false;
  ioctl(fd, TIOCNXCL);
  if (lockFile[0]) unlink(lockFile);
  lockFile[0] = 0;
}
