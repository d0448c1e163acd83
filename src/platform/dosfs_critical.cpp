// Critical errors of the DOS file services: which host errors DOS raises as
// critical errors, the installed handler and its answer, the DOS codes of
// the other host errors, and the test faults injected per drive.
#include <sys/stat.h>

#include <cerrno>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"

using namespace dosfs_private;

namespace {

struct {
  int code;
  int count;
} injected[DOS_DRIVES];
int stalled[DOS_DRIVES];  // host writes still to store nothing, per drive
DosCriticalHandler criticalHandler = nullptr;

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

}  // namespace

// A failed host call: critical errors to the handler, others to dosError
// (also every error of a file on no drive).
int dosfs_private::hostFailure(int err, int drive, int access, uint16_t notFound) {
  int code = criticalCodeOf(err, access);
  if (code >= 0 && drive >= 0) return dispatchCritical(code, drive);
  dosError = ordinaryError(err, notFound);
  return FAILED;
}

// Before an access of the drive: an injected fault, or a drive folder that
// is missing (a drive with no medium), raises its critical error.
int dosfs_private::checkDrive(int drive, int access, int checkFolder) {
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

int dosfs_private::stalledWrite(int drive) {
  if (drive < 0 || drive >= DOS_DRIVES || stalled[drive] == 0) return 0;
  --stalled[drive];
  return 1;
}

void dosInjectStalledWrites(int drive, int count) {
  if (drive >= 0 && drive < DOS_DRIVES) stalled[drive] = count;
}

void dosClearInjectedErrors() {
  for (auto& i : injected) i = {0, 0};
  for (int& s : stalled) s = 0;
}
