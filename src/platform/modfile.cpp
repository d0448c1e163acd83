#include "platform/modfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The injected fault: the path it applies to, and the handles opened there.
constexpr int FAULTY_HANDLES = 8;
char faultPath[4096];
int faultKind = MODFILE_FAULT_NONE;
int faultyHandles[FAULTY_HANDLES] = {-1, -1, -1, -1, -1, -1, -1, -1};

int faultOf(int handle) {
  for (int h : faultyHandles)
    if (h == handle && handle >= 0) return faultKind;
  return MODFILE_FAULT_NONE;
}

void forgetHandle(int handle) {
  for (int &h : faultyHandles)
    if (h == handle) h = -1;
}

// Takes a new descriptor into the layer: a file opened at path (the name
// the caller gave) gets the injected fault meant for path.
int adopted(int fd, const char *path) {
  if (fd < 0) return MODFILE_NONE;
  forgetHandle(fd);  // a number reused after a close outside this layer
  if (faultKind != MODFILE_FAULT_NONE && std::strcmp(path, faultPath) == 0)
    for (int &h : faultyHandles)
      if (h < 0) {
        h = fd;
        break;
      }
  return fd;
}

int opened(const char *path, int flags) {
  int fd;
  do fd = open(path, flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return adopted(fd, path);
}

// The file a path names in the end: a symbolic link is followed (as far as
// its target's folder exists). 1, or 0 when it does not fit.
int finalPath(const char *path, char *out, size_t capacity) {
  char resolved[PATH_MAX];
  char joined[PATH_MAX];
  struct stat st;
  const char *use = path;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    ssize_t n = readlink(path, resolved, sizeof resolved - 1);
    if (n <= 0) return 0;
    resolved[n] = 0;
    // A relative link is relative to the link's folder.
    const char *slash = std::strrchr(path, '/');
    if (resolved[0] != '/' && slash != nullptr) {
      size_t head = static_cast<size_t>(slash - path) + 1;
      if (head + static_cast<size_t>(n) + 1 > sizeof joined) return 0;
      std::memcpy(joined, path, head);
      std::memcpy(joined + head, resolved, static_cast<size_t>(n) + 1);
      use = joined;
    } else {
      use = resolved;
    }
  }
  if (std::strlen(use) + 1 > capacity) return 0;
  std::strcpy(out, use);
  return 1;
}

// The permissions a newly created file gets (0666 less the umask).
mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void modFileInjectFault(const char *path, int fault) {
  std::strncpy(faultPath, path, sizeof faultPath - 1);
  faultPath[sizeof faultPath - 1] = 0;
  faultKind = path[0] == 0 ? MODFILE_FAULT_NONE : fault;
  for (int &h : faultyHandles) h = -1;
}

int modFileOpenRead(const char *path) {
  int fd = opened(path, O_RDONLY);
  struct stat st;
  if (fd != MODFILE_NONE && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    modFileClose(fd);
    return MODFILE_NONE;
  }
  return fd;
}

int modFileCreate(const char *path) { return opened(path, O_RDWR | O_CREAT | O_TRUNC); }

int modFileCreateReplacement(const char *path, char *replacement, int capacity) {
  replacement[0] = 0;
  struct stat st;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
    return S_ISDIR(st.st_mode) ? MODFILE_NONE : modFileCreate(path);
  char target[PATH_MAX];
  if (!finalPath(path, target, sizeof target)) return MODFILE_NONE;
  // ".name.XXXXXX" beside the target: a dot name is hidden from listings.
  const char *slash = std::strrchr(target, '/');
  size_t head = slash == nullptr ? 0 : static_cast<size_t>(slash - target) + 1;
  const char *base = target + head;
  size_t need = head + 1 + std::strlen(base) + 8;
  if (base[0] == 0 || need > static_cast<size_t>(capacity)) return MODFILE_NONE;
  std::memcpy(replacement, target, head);
  std::snprintf(replacement + head, static_cast<size_t>(capacity) - head, ".%s.XXXXXX", base);
  int fd = mkostemp(replacement, O_CLOEXEC);
  if (fd < 0) {
    replacement[0] = 0;
    return MODFILE_NONE;
  }
  return adopted(fd, path);
}

int modFileCommitReplacement(const char *replacement, const char *path) {
  if (replacement[0] == 0) return 1;
  char target[PATH_MAX];
  struct stat st;
  int ok = finalPath(path, target, sizeof target);
  mode_t mode = ok && stat(target, &st) == 0 ? st.st_mode & 07777 : newFileMode();
  ok = ok && chmod(replacement, mode) == 0 && rename(replacement, target) == 0;
  if (!ok) unlink(replacement);
  return ok;
}

void modFileDiscardReplacement(const char *replacement) {
  if (replacement[0] != 0) unlink(replacement);
}

int modFileOpenAppend(const char *path) { return opened(path, O_WRONLY | O_CREAT | O_APPEND); }

long modFileRead(int handle, void *buffer, long count) {
  if (faultOf(handle) == MODFILE_FAULT_READ) return -1;
  ssize_t n;
  do n = read(handle, buffer, static_cast<size_t>(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<long>(n);
}

long modFileWrite(int handle, const void *buffer, long count) {
  if (faultOf(handle) == MODFILE_FAULT_WRITE) return -1;
  ssize_t n;
  do n = write(handle, buffer, static_cast<size_t>(count));
  while (n < 0 && errno == EINTR);
  if (n < 0) return errno == ENOSPC || errno == EDQUOT ? 0 : -1;
  return static_cast<long>(n);
}

int modFileSeek(int handle, int64_t offset) {
  return lseek(handle, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

int modFileTruncate(int handle, int64_t length) {
  int r;
  do r = ftruncate(handle, static_cast<off_t>(length));
  while (r < 0 && errno == EINTR);
  return r == 0;
}

int modFileClose(int handle) {
  if (handle == MODFILE_NONE) return 1;
  forgetHandle(handle);
  // A close interrupted by a signal has still released the descriptor.
  return close(handle) == 0 || errno == EINTR;
}

int64_t modFileSize(const char *path) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int modFileSame(const char *a, const char *b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int modFileDelete(const char *path) { return unlink(path) == 0; }
