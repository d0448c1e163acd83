/*
 * Wraps POSIX file, directory, terminal and signal calls behind small functions that mostly return
 * 1 for success and 0 for failure. Failing system calls pass through one helper that saves errno,
 * and the error text is later built from that saved value, so it must be fetched before another
 * failure replaces it. File times cross the interface as packed DOS date and time words in local
 * time. The interrupt handler shares a cleanup path with the code that sets it, so a forced exit
 * can still delete a temporary file.
 */
#include "platform/hostfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/stoprequest.h"
#include "platform/uart.h"

namespace {

int lastError = 0;

// Saves errno before a later close can change it. The fixed 0 lets callers report and return in
// one expression; a success does not clear the saved error.
int failed() {
  lastError = errno;
  return 0;
}

// Packs local time into DOS words: 15 March 1988, 13:45:31 gives date (8 << 9) | (3 << 5) | 15 =
// 4207 and time (13 << 11) | (45 << 5) | 15 = 28079. Seconds are halved, so 31 reads back as 30.
// DOS years start at 1980; anything earlier becomes 1 January 1980, midnight.
void packStamp(time_t t, uint16_t* date, uint16_t* time) {
  struct tm tm;
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// A fixed array, so the signal handler can read it without allocating; an empty string means there
// is nothing to delete.
char cleanupPath[4096];

// Returns while the stop count is below 2, leaving the running code to finish. After that it
// deletes the cleanup file and leaves through _exit, which skips exit handlers and stdio flushing
// that could hang or corrupt state inside a signal handler. 130 is 128 plus SIGINT's number, used
// for SIGTERM too.
void onInterrupt(int) {
  if (hostCountStop() < 2) return;
  if (cleanupPath[0] != '\0') unlink(cleanupPath);
  uartRestoreLines();
  _exit(130);
}

}  // namespace

int hostFileInfo(const char* path, HostFileInfo* info) {
  struct stat st;
  // lstat describes a link itself, so a link to a directory has isLink set and isDir clear.
  if (lstat(path, &st) != 0) return failed();
  info->isDir = S_ISDIR(st.st_mode);
  info->isLink = S_ISLNK(st.st_mode);
  info->isRegular = S_ISREG(st.st_mode);
  info->size = static_cast<uint64_t>(st.st_size);
  packStamp(st.st_mtime, &info->date, &info->time);
  return 1;
}

int hostRename(const char* from, const char* to) { return rename(from, to) == 0 ? 1 : failed(); }

int hostRemove(const char* path) { return remove(path) == 0 ? 1 : failed(); }

int hostMakeDir(const char* path) { return mkdir(path, 0777) == 0 ? 1 : failed(); }

int hostSetStamp(const char* path, uint16_t date, uint16_t time) {
  struct tm tm;
  std::memset(&tm, 0, sizeof tm);
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  // Lets mktime decide whether daylight saving applied on that date, matching the local time
  // packStamp produces.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1)) return 0;
  struct timespec times[2] = {{t, 0}, {t, 0}};
  return utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : failed();
}

int hostReadHead(const char* path, uint8_t* buffer, int count) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // Gives -1, so a failed open differs from an empty file, which gives 0.
  if (fd < 0) return failed() - 1;
  int got = 0;
  while (got < count) {
    ssize_t n = read(fd, buffer + got, static_cast<size_t>(count - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<int>(n);
  }
  close(fd);
  return got;
}

int hostListDir(const char* path, void (*each)(const char* name, void* context), void* context) {
  DIR* d = opendir(path);
  if (d == nullptr) return failed();
  // Names are collected and the directory closed before the first callback, so a callback may
  // rename or remove entries without disturbing the scan.
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) each(n.c_str(), context);
  return 1;
}

const char* hostErrorText() { return std::strerror(lastError); }

int hostProcessId() { return static_cast<int>(getpid()); }

int hostIsTerminal(int fd) { return isatty(fd); }

int hostTerminalColumns(int fd) {
  struct winsize ws;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return 80;
  return ws.ws_col;
}

void hostCatchInterrupt() {
  struct sigaction sa;
  // Zeroed flags leave SA_RESTART off: a signal makes a blocking read fail with EINTR, which the
  // read and write loops here retry.
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = onInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void hostSetCleanupPath(const char* path) {
  if (path == nullptr) {
    cleanupPath[0] = '\0';
    return;
  }
  std::strncpy(cleanupPath, path, sizeof cleanupPath - 1);
  cleanupPath[sizeof cleanupPath - 1] = '\0';
}

int hostMakeTempFile(char* path, int size) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && dir[0] == '/' ? dir : "/tmp") + "/zt-XXXXXX";
  // The buffer must also hold the NUL: "/tmp/zt-XXXXXX" has 14 characters and needs a size of 15.
  if (pattern.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(path, pattern.c_str(), pattern.size() + 1);
  // mkstemp fills in the X's in the caller's buffer and creates the file, which stays on disk for
  // the caller to remove.
  int fd = mkstemp(path);
  if (fd < 0) return failed();
  close(fd);
  return 1;
}

namespace {

// Copies from one descriptor to another until the end of the first.
int pump(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed();
    if (n == 0) return 1;
    // write may take only part of the block, so the rest is offered again.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write of 0 bytes sets no errno, so one is supplied for the error text.
        if (w == 0) errno = ENOSPC;
        return failed();
      }
      done += w;
    }
  }
}

}  // namespace

int hostFileToStdout(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed();
  int ok = pump(fd, 1);
  close(fd);
  return ok;
}

int hostStdinToFile(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return failed();
  int ok = pump(0, fd);
  // Close can report a delayed write error; it counts only if the copy succeeded, keeping the
  // first error.
  if (close(fd) != 0 && ok) ok = failed();
  return ok;
}

int hostAskTerminal(const char* question) {
  // Talks to the controlling terminal directly, so the question works with standard input or
  // output redirected. Having no terminal counts as no.
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return 0;
  std::fputs(question, tty);
  std::fflush(tty);
  char answer[16] = "";
  int yes =
      std::fgets(answer, sizeof answer, tty) != nullptr && (answer[0] == 'y' || answer[0] == 'Y');
  std::fclose(tty);
  return yes;
}

int hostMakeDirs(const char* path) {
  std::string p = path;
  // Creates each leading part in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 keeps a
  // leading slash from yielding an empty name.
  for (size_t at = 1; at <= p.size(); ++at) {
    if (at < p.size() && p[at] != '/') continue;
    std::string part = p.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return failed();
  }
  // EEXIST is also what mkdir reports for a plain file, so the final path is checked to be a
  // directory.
  struct stat st;
  if (stat(path, &st) != 0) return failed();
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return failed();
  }
  return 1;
}
int hostRealPath(const char* path, char* out, int capacity) {
  char resolved[PATH_MAX];
  if (realpath(path, resolved) == nullptr) return failed();
  if (static_cast<int>(std::strlen(resolved)) >= capacity) {
    errno = ENAMETOOLONG;
    return failed();
  }
  std::strcpy(out, resolved);
  return 1;
}

int hostMakePrivateDir(const char* prefix, char* out, int capacity) {
  // A short folder without blanks, so that its paths fit a module's command tail.
  constexpr size_t LONGEST_FOLDER = 40;
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] != '/' || std::strlen(folder) > LONGEST_FOLDER ||
      std::strpbrk(folder, " \t") != nullptr)
    folder = "/tmp";
  int n = std::snprintf(out, static_cast<size_t>(capacity), "%s/%sXXXXXX", folder, prefix);
  if (n < 0 || n >= capacity) {
    errno = ENAMETOOLONG;
    return failed();
  }
  return mkdtemp(out) != nullptr ? 1 : failed();
}

int hostSymlink(const char* target, const char* path) {
  return symlink(target, path) == 0 ? 1 : failed();
}

int hostCopyFile(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return failed();
  // O_EXCL refuses an existing target, so the unlink after a failed copy can only remove a file
  // created here.
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    failed();
    close(in);
    return 0;
  }
  // Static to keep 64 KB off the stack; calls share it, so copies must not overlap.
  static char block[65536];
  int ok = 1;
  for (;;) {
    ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = failed();
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        ok = failed();
      } else {
        done += w;
      }
    }
    if (!ok) break;
  }
  close(in);
  if (close(out) != 0 && ok) ok = failed();
  if (!ok) unlink(to);
  return ok;
}
