/*
 * Walks a folder tree and unlinks regular files whose names carry the PID of a process that has
 * ended. sweep calls itself for each subfolder, takes the PID from leftoverPid and asks running
 * about it. An entry that cannot be examined or removed is passed over and not counted.
 */
#include "partner/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "partner/macfile.h"

namespace {

// Deeper folders than this are left alone: each level holds a descriptor.
const int MAX_DEPTH = 64;

// 1 while process pid runs; a zombie, which writes nothing more, is gone.
bool running(int pid) {
  // Signal 0 only tests for the process; an error other than ESRCH, such as EPERM, means that it
  // exists.
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  // In doubt the process counts as running, so its files stay.
  if (fd < 0) return true;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return true;
  text[n] = 0;
  // The command name in parentheses may itself contain ")" or blanks, so the state letter is
  // looked for after the last one.
  const char* rest = strrchr(text, ')');
  return !(rest && rest[1] == ' ' && (rest[2] == 'Z' || rest[2] == 'X'));
}

bool digitsEnd(const char* p, const char** end) {
  const char* start = p;
  while (*p >= '0' && *p <= '9') p++;
  *end = p;
  return p > start;
}

int sweep(int dirFd, int depth, int own) {
  // The stream takes over dirFd and closedir closes it; only when this fails must it be closed
  // here.
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode) && depth < MAX_DEPTH) {
      const int sub =
          openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) removed += sweep(sub, depth + 1, own);
      continue;
    }
    const int pid = leftoverPid(e->d_name);
    if (!S_ISREG(st.st_mode) || pid == 0) continue;
    // running would find this process alive, so its own PID is decided by own alone.
    const bool gone = (own && pid == getpid()) || (pid != getpid() && !running(pid));
    if (gone && unlinkat(dirfd(dir), e->d_name, 0) == 0) removed++;
  }
  closedir(dir);
  return removed;
}

}  // namespace

int leftoverPid(const char* name) {
  const size_t prefix = strlen(PARTNER_TEMP_PREFIX);
  if (strncmp(name, PARTNER_TEMP_PREFIX, prefix) != 0) return 0;
  const char* p = name + prefix;
  const char* end;
  if (!digitsEnd(p, &end) || *end != '-' || end - p > 10) return 0;
  long pid = 0;
  for (const char* d = p; d < end; d++) pid = pid * 10 + (*d - '0');
  const char* counter = end + 1;
  // After the prefix, "1234-7" gives 1234; "1234-", "1234-7x" and "0-7" give 0.
  if (!digitsEnd(counter, &end) || *end != 0) return 0;
  return pid > 0 && pid <= INT_MAX ? static_cast<int>(pid) : 0;
}

int removeLeftoverTemps(const char* root, int own) {
  const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? 0 : sweep(fd, 0, own);
}
