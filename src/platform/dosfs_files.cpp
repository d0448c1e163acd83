// Handles and file I/O of the DOS file services: a fixed table of open
// files, each a host descriptor with the drive it lies on and the stamp to
// give it at close; creating, opening, deleting and renaming by DOS name;
// replacing a file through a hidden copy beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"
#include "platform/dosnames.h"
#include "platform/signals.h"

using namespace dosfs_private;

namespace {

// Also bounds replacementPath and replacementSet, which share the slot numbers of files. A
// caller's handle is FIRST_HANDLE plus the slot, so slot 3 is handed out as FIRST_HANDLE + 3.
constexpr int MAX_HANDLES = 32;

// A slot is in use exactly while fd is not negative. The stamp and the read-only wish are only
// noted here; dosClose carries them out while the descriptor is still open.
struct OpenFile {
  int fd;  // -1 when the slot is free
  int drive;
  int stampSet;  // dosSetFileStamp was called: apply again at close
  uint16_t time, date;
  int makeReadOnly;    // created with attribute 01h
  std::string target;  // dosCreateReplacement: the host path the file replaces
};

OpenFile files[MAX_HANDLES];

// The host paths of the replacements being written, one per handle slot,
// read by the signal handler only while their flag is 1: a signal that
// ends the program deletes them.
char replacementPath[MAX_HANDLES][PATH_MAX];
volatile sig_atomic_t replacementSet[MAX_HANDLES];

// Runs in a signal handler, so it uses only fixed arrays and unlink, which is async-signal-safe;
// the std::string in files must not be touched here.
void deleteReplacements() {
  for (int i = 0; i < MAX_HANDLES; ++i)
    if (replacementSet[i]) unlink(replacementPath[i]);
}

// Closes the slot's replacement: deleted unless kept (it has been renamed).
void dropReplacement(int slot, int kept) {
  if (!replacementSet[slot]) return;
  // Cleared before the unlink, so the signal handler no longer acts on a path that is being given
  // up.
  replacementSet[slot] = 0;
  if (!kept) unlink(replacementPath[slot]);
  files[slot].target.clear();
}

// The permissions a newly created file gets (0666 less the umask).
mode_t newFileMode() {
  // The umask can only be read by setting it, so the second call puts the old one back. With umask
  // 022 the result is 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Turns a caller's handle into its slot, or sets dosError and returns null for one out of range or
// already closed. The pointer stays valid because files is a fixed array.
OpenFile* fileOf(int handle) {
  ensureInit();
  int i = handle - FIRST_HANDLE;
  if (i < 0 || i >= MAX_HANDLES || files[i].fd < 0) {
    dosError = DOS_ERR_INVALID_HANDLE;
    return nullptr;
  }
  return &files[i];
}

}  // namespace

int dosfs_private::freeHandleSlot() {
  for (int i = 0; i < MAX_HANDLES; ++i)
    if (files[i].fd < 0) return i;
  return -1;
}

// Needs a free slot: callers test freeHandleSlot first, since -1 would index outside the table.
// The whole slot is overwritten, so no stamp, read-only wish or target of an earlier file
// survives.
int dosfs_private::takeHandle(int fd, int drive, int* handle) {
  int i = freeHandleSlot();
  files[i] = OpenFile{fd, drive, 0, 0, 0, 0, std::string()};
  *handle = FIRST_HANDLE + i;
  return DONE;
}

// With wereOpen 0 the slots are only marked free: a zero-initialised table holds fd 0, which would
// otherwise count as open and close standard input. With wereOpen 1 descriptors are closed
// directly, without the stamps and read-only wishes dosClose would apply, and unfinished
// replacements are deleted.
void dosfs_private::closeAllHandles(int wereOpen) {
  for (OpenFile& f : files) {
    if (wereOpen && f.fd >= 0) close(f.fd);
    f.fd = -1;
  }
  for (int i = 0; i < MAX_HANDLES; ++i) dropReplacement(i, !wereOpen);
}

int dosCreate(const char* name, uint8_t attr, int* handle) {
  int outcome = runOnName(name, ACCESS_WRITE, 1, [&](Target& t, HostEntry& e, int found) {
    if (freeHandleSlot() < 0) {
      return failWith(DOS_ERR_TOO_MANY_FILES);
    }
    if ((found && (e.isDir || (e.attr & DOS_ATTR_READONLY))) ||
        (!found && !creatableName(t.last))) {
      return failWith(DOS_ERR_ACCESS_DENIED);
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
  if (mode < DOS_OPEN_READ || mode > DOS_OPEN_READWRITE) {
    dosError = DOS_ERR_INVALID_ACCESS;
    return 0;
  }
  int access = mode == DOS_OPEN_READ ? ACCESS_READ : ACCESS_WRITE;
  int outcome = runOnName(name, access, 1, [&](Target& t, HostEntry& e, int found) {
    if (!found) {
      return failWith(t.last.empty() ? DOS_ERR_ACCESS_DENIED : DOS_ERR_FILE_NOT_FOUND);
    }
    if (freeHandleSlot() < 0) {
      return failWith(DOS_ERR_TOO_MANY_FILES);
    }
    if (e.isDir || (mode != DOS_OPEN_READ && (e.attr & DOS_ATTR_READONLY))) {
      return failWith(DOS_ERR_ACCESS_DENIED);
    }
    int flags = mode == DOS_OPEN_READ ? O_RDONLY : mode == DOS_OPEN_WRITE ? O_WRONLY : O_RDWR;
    // Opened without waiting, so that what took the file's place since the
    // lookup (a FIFO, a device) cannot hold the program; only a regular
    // file is kept, as only those are listed.
    int fd = open(joinHost(t.dir, e.host).c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return hostFailure(errno, t.drive, ACCESS_READ, DOS_ERR_FILE_NOT_FOUND);
    struct stat st;
    int fl = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fl < 0 ||
        fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
      close(fd);
      return failWith(DOS_ERR_FILE_NOT_FOUND);
    }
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
    // Reading a handle opened for writing only gives EBADF on the host. It is turned into EACCES
    // so that the caller gets access denied, not invalid handle.
    if (n < 0)
      return hostFailure(errno == EBADF ? EACCES : errno, f->drive, ACCESS_READ,
                         DOS_ERR_ACCESS_DENIED);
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
      ssize_t n = stalledWrite(f->drive) ? 0 : write(f->fd, p + *written, count - *written);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) return failWith(DOS_ERR_ACCESS_DENIED);  // no progress: a write error
      if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;  // disk full
      if (n < 0)
        return hostFailure(errno == EBADF ? EACCES : errno, f->drive, ACCESS_WRITE,
                           DOS_ERR_ACCESS_DENIED);
      *written += static_cast<uint32_t>(n);
    }
    return static_cast<int>(DONE);
  });
  return outcome == DONE || outcome == IGNORED;
}

int dosSeek(int handle, int32_t offset, int origin, uint32_t* position) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  int whence = origin == DOS_SEEK_START     ? SEEK_SET
               : origin == DOS_SEEK_CURRENT ? SEEK_CUR
                                            : SEEK_END;
  if (origin < 0 || origin > 2) {
    dosError = DOS_ERR_FUNCTION;
    return 0;
  }
  off_t at = lseek(f->fd, offset, whence);
  // Positions must fit the unsigned 32 bits of *position. Seeking to -1 from the start makes lseek
  // fail and ends here too.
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
    // Done after the last write, which would have moved the modification time again. UTIME_OMIT
    // leaves the access time alone.
    struct timespec times[2] = {{0, UTIME_OMIT}, {dosHostTimeFromStamp(f->time, f->date), 0}};
    if (futimens(f->fd, times) != 0) {
      // The date is lost, as when DOS cannot write the directory entry.
    }
  }
  if (f->makeReadOnly) {
    struct stat st;
    // Clears the write bits for owner, group and others: 0644 becomes 0444.
    if (fstat(f->fd, &st) == 0 && fchmod(f->fd, st.st_mode & ~0222) != 0) {
      // Stays writable: the attribute is advisory here.
    }
  }
  // On Linux the descriptor is gone even when close reports EINTR, so that counts as closed and
  // must not be tried again.
  int closed = close(f->fd) == 0 || errno == EINTR;
  f->fd = -1;
  // Closing a replacement without dosCommitReplacement discards it.
  dropReplacement(static_cast<int>(f - files), 0);
  if (!closed) {  // the host could not keep what was written (a network file system)
    dosError = DOS_ERR_ACCESS_DENIED;
    return 0;
  }
  return 1;
}

int dosGetFileStamp(int handle, uint16_t* time, uint16_t* date) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  if (f->stampSet) {  // the stamp set holds, though writes since moved the host's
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

// Stamps the file at once, then remembers the stamp so dosClose can repeat it after later writes.
// Nothing is remembered unless the host accepted it.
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
  int outcome = runOnName(name, ACCESS_WRITE, 1, [&](Target& t, HostEntry& e, int found) {
    if (!found || dosHasWildcards(t.last)) {
      return failWith(DOS_ERR_FILE_NOT_FOUND);
    }
    if (e.isDir || (e.attr & DOS_ATTR_READONLY)) {
      return failWith(DOS_ERR_ACCESS_DENIED);
    }
    if (unlink(joinHost(t.dir, e.host).c_str()) != 0)
      return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_FILE_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosRename(const char* oldName, const char* newName) {
  int outcome = runOnName(oldName, ACCESS_WRITE, 0, [&](Target& from, HostEntry& e, int found) {
    if (!found) {
      return failWith(DOS_ERR_FILE_NOT_FOUND);
    }
    Target to;
    HostEntry other;
    int clash;
    int o = parseAndLookup(newName, ACCESS_WRITE, 0, &to, &other, &clash);
    if (o != DONE) return o;
    std::string source = joinHost(from.dir, e.host);
    if (to.drive != from.drive) {
      return failWith(DOS_ERR_NOT_SAME_DEVICE);
    }
    int same = clash && realOrNormal(joinHost(to.dir, other.host)) == realOrNormal(source);
    // A new name with nothing before its dot would hide the file from
    // every listing as a host dot file.
    int hiding = to.last[0] == '.' && e.host[0] != '.';
    if ((clash && !same) || !creatableName(to.last) || hiding ||
        (e.isDir && holdsCurrentOfSomeDrive(source))) {
      return failWith(DOS_ERR_ACCESS_DENIED);
    }
    std::string target = joinHost(to.dir, to.last);
    int r = same ? rename(source.c_str(), target.c_str())
                 : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (r != 0 && !same && (errno == EINVAL || errno == ENOSYS))
      r = rename(source.c_str(), target.c_str());
    if (r != 0) return hostFailure(errno, from.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosGetAttributes(const char* name, uint8_t* attr) {
  int outcome = runOnName(name, ACCESS_READ, 1, [&](Target& t, HostEntry& e, int found) {
    if (!found) {
      return failWith(t.last.empty() ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_FILE_NOT_FOUND);
    }
    *attr = e.attr;
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosCreateReplacement(const char* name, int* handle) {
  int outcome = runOnName(name, ACCESS_WRITE, 1, [&](Target& t, HostEntry& e, int found) {
    if (freeHandleSlot() < 0) return failWith(DOS_ERR_TOO_MANY_FILES);
    if ((found && (e.isDir || (e.attr & DOS_ATTR_READONLY))) ||
        (!found && !creatableName(t.last))) {
      return failWith(DOS_ERR_ACCESS_DENIED);
    }
    // The file a symbolic link names is the one replaced, in its own folder.
    std::string target = found ? realOrNormal(joinHost(t.dir, e.host)) : joinHost(t.dir, t.last);
    size_t slash = target.rfind('/');
    std::string hidden = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
    if (hidden.size() >= PATH_MAX) return failWith(DOS_ERR_PATH_NOT_FOUND);
    int slot = freeHandleSlot();
    std::strcpy(replacementPath[slot], hidden.c_str());
    int fd = mkostemp(replacementPath[slot], O_CLOEXEC);
    if (fd < 0) return hostFailure(errno, t.drive, ACCESS_WRITE, DOS_ERR_PATH_NOT_FOUND);
    signalsRestoreOnFatal(deleteReplacements);
    replacementSet[slot] = 1;
    takeHandle(fd, t.drive, handle);
    files[slot].target = target;
    return static_cast<int>(DONE);
  });
  return outcome == DONE;
}

int dosCommitReplacement(int handle) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  int slot = static_cast<int>(f - files);
  if (!replacementSet[slot]) {
    dosError = DOS_ERR_INVALID_HANDLE;
    return 0;
  }
  std::string target = f->target;
  int drive = f->drive;
  replacementSet[slot] = 0;  // dosClose must not delete it yet
  int closed = dosClose(handle);
  replacementSet[slot] = 1;
  int outcome = closed ? runAttempt([&]() {
    struct stat st;
    // The permission bits only: set-user-ID, set-group-ID and sticky bits
    // are not handed on to what was copied in.
    mode_t mode = stat(target.c_str(), &st) == 0 ? st.st_mode & 0777 : newFileMode();
    if (chmod(replacementPath[slot], mode) != 0 ||
        rename(replacementPath[slot], target.c_str()) != 0)
      return hostFailure(errno, drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
    return static_cast<int>(DONE);
  })
                       : static_cast<int>(FAILED);
  dropReplacement(slot, outcome == DONE);
  return outcome == DONE;
}

int dosDiscardReplacement(int handle) {
  OpenFile* f = fileOf(handle);
  if (!f) return 0;
  int slot = static_cast<int>(f - files);
  // Ordinary handles are refused and stay open, so this call cannot close a file that is not a
  // replacement.
  if (!replacementSet[slot]) {
    dosError = DOS_ERR_INVALID_HANDLE;
    return 0;
  }
  dosClose(handle);  // deletes the replacement
  return 1;
}
