/*
 * Maps host errors many-to-one onto Macintosh result codes held in one global; nothing here resets
 * it on success, so it is worth reading only after a failure.
 */
#include "partner/status.h"

#include <cerrno>

int partnerStatus = MAC_OK;

int failWith(int status) {
  partnerStatus = status;
  return 0;
}

int failWithErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return failWith(MAC_DISK_FULL);
    case ENAMETOOLONG:
    case EINVAL: return failWith(MAC_BAD_NAME);
    case ENOENT: return failWith(MAC_NOT_FOUND);
    case ENOTDIR: return failWith(MAC_FOLDER_NOT_FOUND);
    case EROFS: return failWith(MAC_WRITE_PROTECTED);
    case EACCES:
    case EPERM: return failWith(MAC_PERMISSION);
    case EEXIST: return failWith(MAC_DUPLICATE);
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return failWith(MAC_BUSY);
    // Host errors without a closer match, EMFILE for one, become 36.
    default: return failWith(MAC_IO_ERROR);
  }
}
