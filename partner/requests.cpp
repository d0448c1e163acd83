#include "partner/requests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "partner/appledouble.h"
#include "partner/dates.h"
#include "partner/log.h"
#include "partner/macfile.h"
#include "partner/options.h"
#include "partner/status.h"
#include "partner/volumes.h"

namespace {

// The item of the last select: valid when selectOk, else selectStatus says
// why the path named nothing usable.
Item selected;
SelectInfo selectInfo;
int selectOk = 0;
int selectStatus = MAC_NOT_FOUND;

// The listing being walked by sub-functions 1-3.
const Entry* entries = nullptr;
int entryCount = 0;
int entryNext = 0;

const int ITEM_RECORD = 19;

void put16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint64_t v) {
  if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
  put16(p, static_cast<unsigned>(v >> 16));
  put16(p + 2, static_cast<unsigned>(v & 0xFFFF));
}

void answerStatus(Answer* a, uint8_t type, int status) {
  a->type = type;
  a->length = 1;
  a->data[0] = static_cast<uint8_t>(status);
}

// An item record: 19 header bytes and the name, ":" after a folder's.
void answerRecord(Answer* a, int sub, int kind, uint64_t size, time_t modified, const uint8_t* name,
                  int nameLength) {
  a->type = 0x00;
  memset(a->data, 0, ITEM_RECORD);
  a->data[0] = static_cast<uint8_t>(sub);
  a->length = ITEM_RECORD;
  if (kind == ITEM_NONE) return;
  put32(a->data + 2, kind == ITEM_FILE ? size : 0);
  uint16_t date = 0, time = 0;
  if (kind != ITEM_VOLUME_LEVEL) packDosStamp(modified, &date, &time);
  put16(a->data + 14, date);
  put16(a->data + 16, time);
  memcpy(a->data + ITEM_RECORD, name, nameLength);
  a->length += nameLength;
  if (kind != ITEM_FILE) a->data[a->length++] = ':';
}

const char* outcomeOf(int ok, char* buffer) {
  if (ok) return "ok";
  snprintf(buffer, 16, "err=%d", partnerStatus);
  return buffer;
}

void logStatus(int code, const char* arg, int ok, const uint8_t* detail, int detailLength) {
  char buffer[16];
  logRequest(code, arg, outcomeOf(ok, buffer), detail, detailLength);
}

// ---- 08h current folder ----

void currentFolderRequest(const uint8_t*, int, Answer* a) {
  settleOnExisting(&currentFolder);
  unsigned kb = partnerOptions.fullVolume ? 0 : freeKilobytes(&currentFolder);
  if (partnerOptions.freeLimitKb > 0 && kb > partnerOptions.freeLimitKb) {
    kb = static_cast<unsigned>(partnerOptions.freeLimitKb);
  }
  a->type = 0x08;
  put16(a->data, kb);
  const int n = macPathOf(&currentFolder, a->data + 2, ANSWER_CAPACITY - 2);
  a->length = 2 + (n > 0 ? n : 0);
  logRequest(0x08, "-", "ok", a->data + 2, a->length - 2);
}

// ---- 00h select and list ----

// The selected file's type and creator in its item record (offsets 6 and
// 10), so that a PC that replaces the file can give them to the new one.
void answerTypeAndCreator(Answer* a) {
  const int dirFd = openFolder(&selected.parent);
  if (dirFd < 0) return;
  AppleDouble sidecar;
  if (readSidecar(dirFd, selected.hostName, &sidecar)) memcpy(a->data + 6, sidecar.finderInfo, 8);
  close(dirFd);
}

void selectName(const uint8_t* data, int length, Answer* a) {
  memcpy(selectInfo.type, data + 6, 4);
  memcpy(selectInfo.creator, data + 10, 4);
  selectInfo.date = static_cast<uint16_t>((data[14] << 8) | data[15]);
  selectInfo.time = static_cast<uint16_t>((data[16] << 8) | data[17]);
  const uint8_t* name = data + ITEM_RECORD;
  const int nameLength = length - ITEM_RECORD;
  selectOk = resolveMacPath(name, nameLength, &selected);
  selectStatus = selectOk ? MAC_OK : partnerStatus;
  const int kind = selectOk ? selected.kind : ITEM_NONE;
  static const uint8_t volumeLevelName[] = {':'};
  if (kind == ITEM_VOLUME_LEVEL) {
    answerRecord(a, 0, kind, 0, 0, volumeLevelName, 0);
  } else {
    answerRecord(a, 0, kind, selected.size, selected.modified, selected.macName,
                 selected.macLength);
    if (kind == ITEM_FILE) answerTypeAndCreator(a);
  }
  logRequest(0x00, "0", kind == ITEM_NONE ? "none" : "ok", name, nameLength);
}

void answerEntry(int sub, Answer* a) {
  char arg[4];
  snprintf(arg, sizeof arg, "%d", sub);
  if (entryNext >= entryCount) {
    answerRecord(a, sub, ITEM_NONE, 0, 0, nullptr, 0);
    logRequest(0x00, arg, "none", nullptr, 0);
    return;
  }
  const Entry& e = entries[entryNext++];
  answerRecord(a, sub, e.kind, e.size, e.modified, e.macName, e.macLength);
  logRequest(0x00, arg, "ok", e.macName, e.macLength);
}

void itemRequest(const uint8_t* data, int length, Answer* a) {
  const int sub = length >= 1 ? data[0] : -1;
  if (sub == 0 && length >= ITEM_RECORD) {
    selectName(data, length, a);
  } else if ((sub == 1 || sub == 3) && length >= 1) {
    settleOnExisting(&currentFolder);
    entryCount = listFolder(&currentFolder, &entries);
    entryNext = 0;
    if (entryCount < 0) {
      entryCount = 0;
      answerStatus(a, STATUS_ANSWER, partnerStatus);
      logStatus(0x00, sub == 1 ? "1" : "3", 0, nullptr, 0);
      return;
    }
    answerEntry(sub, a);
  } else if (sub == 2) {
    answerEntry(sub, a);
  } else {
    answerStatus(a, STATUS_ANSWER, MAC_PARAMETER);
    logRequest(0x00, "?", "err=50", nullptr, 0);
  }
}

// ---- 01h-04h the open file ----

int requireSelection() {
  if (!selectOk) return failWith(selectStatus);
  return 1;
}

void openRequest(const uint8_t* data, int length, Answer* a) {
  const int mode = length >= 1 ? data[0] : 0;
  char arg[8];
  snprintf(arg, sizeof arg, "%d", mode);
  int ok;
  const StreamMode m = {(mode & 3) == 1, (mode & 4) != 0, (mode & 8) != 0};
  if ((mode & 3) != 1 && (mode & 3) != 3) {
    ok = failWith(MAC_PARAMETER);
  } else if (mode & ~0x0F) {
    ok = failWith(MAC_PARAMETER);
  } else {
    ok = requireSelection() && openMacFile(&selected, &m, &selectInfo);
  }
  answerStatus(a, STATUS_ANSWER, ok ? MAC_OK : partnerStatus);
  logStatus(0x01, arg, ok, selected.macName, selectOk ? selected.macLength : 0);
}

void closeRequest(const uint8_t*, int, Answer* a) {
  const int ok = closeMacFile();
  answerStatus(a, STATUS_ANSWER, ok ? MAC_OK : partnerStatus);
  logStatus(0x02, "-", ok, nullptr, 0);
}

void readRequest(const uint8_t*, int, Answer* a) {
  int n = 0;
  const int ok = readMacBlock(a->data, BLOCK_SIZE, &n);
  char arg[8];
  snprintf(arg, sizeof arg, "%d", n);
  if (!ok) {
    answerStatus(a, STATUS_ANSWER, partnerStatus);
    logStatus(0x03, arg, 0, nullptr, 0);
    return;
  }
  a->type = 0x03;
  a->length = n;
  logRequest(0x03, arg, n ? "ok" : "end", nullptr, 0);
}

void writeRequest(const uint8_t* data, int length, Answer* a) {
  const int ok = writeMacBlock(data, length);
  answerStatus(a, STATUS_ANSWER, ok ? MAC_OK : partnerStatus);
  char arg[8];
  snprintf(arg, sizeof arg, "%d", length);
  logStatus(0x04, arg, ok, nullptr, 0);
}

// ---- 05h delete or eject ----

// 1 when path lies inside (or is) the folder `name` in `parent`.
bool pathWithin(const HostPath* path, const HostPath* parent, const char* name) {
  HostPath folder;
  if (!childPath(parent, name, &folder) || path->depth < folder.depth) return false;
  const size_t n = strlen(folder.host);
  return strncmp(path->host, folder.host, n) == 0 && (path->host[n] == 0 || path->host[n] == '/');
}

int deleteFile(int dirFd) {
  // The PC deletes a file it had open when a copy into it failed: the
  // transfer is given up (a file being written keeps its old contents).
  if (macFileIs(&selected.parent, selected.hostName)) abandonMacFile();
  if (unlinkat(dirFd, selected.hostName, 0) != 0) return failWithErrno(errno);
  char sidecar[HOST_NAME_CAP + 2];
  if (sidecarName(selected.hostName, sidecar, sizeof sidecar)) unlinkat(dirFd, sidecar, 0);
  return 1;
}

int deleteFolder(int dirFd) {
  const int fd = openat(dirFd, selected.hostName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return failWithErrno(errno);
  const int empty = folderIsEmpty(fd);
  if (empty == 1) removeMetadata(fd);
  close(fd);
  if (empty != 1) return failWith(empty == 0 ? MAC_BUSY : MAC_IO_ERROR);
  if (unlinkat(dirFd, selected.hostName, AT_REMOVEDIR) != 0) return failWithErrno(errno);
  char sidecar[HOST_NAME_CAP + 2];
  if (sidecarName(selected.hostName, sidecar, sizeof sidecar)) unlinkat(dirFd, sidecar, 0);
  // The folder may be the current one (a tree scan leaves the partner in
  // the last folder it listed): the current folder becomes its parent.
  if (pathWithin(&currentFolder, &selected.parent, selected.hostName))
    currentFolder = selected.parent;
  return 1;
}

int ejectSelected() {
  if (pathWithin(&currentFolder, &selected.parent, selected.hostName)) {
    currentFolder.depth = -1;
    currentFolder.host[0] = 0;
  }
  if (macFileOnVolume(selected.hostName)) abandonMacFile();  // a volume goes with its open file
  ejectVolume(selected.hostName);
  return 1;
}

int deleteSelected() {
  if (!requireSelection()) return 0;
  if (selected.kind == ITEM_VOLUME) return ejectSelected();
  if (selected.kind == ITEM_NONE) {
    // A new file still being written is not there yet: deleting it (as the
    // PC does after a failed copy) abandons the write, so nothing is left.
    if (!macFileIs(&selected.parent, selected.hostName)) return failWith(MAC_NOT_FOUND);
    abandonMacFile();
    return 1;
  }
  if (selected.kind == ITEM_VOLUME_LEVEL) return failWith(MAC_PARAMETER);
  if (partnerOptions.refuseWrites) return failWith(MAC_VOLUME_LOCKED);
  if (selected.locked) return failWith(MAC_FILE_LOCKED);
  const int dirFd = openFolder(&selected.parent);
  if (dirFd < 0) return 0;
  const int ok = selected.kind == ITEM_FILE ? deleteFile(dirFd) : deleteFolder(dirFd);
  close(dirFd);
  if (ok) selected.kind = ITEM_NONE;
  return ok;
}

void deleteRequest(const uint8_t*, int, Answer* a) {
  const bool eject = selectOk && selected.kind == ITEM_VOLUME;
  const int ok = deleteSelected();
  answerStatus(a, STATUS_ANSWER, ok ? MAC_OK : partnerStatus);
  logStatus(0x05, eject ? "eject" : "-", ok, selected.macName, selectOk ? selected.macLength : 0);
}

// ---- 09h, 0Ah folders ----

int enterSelected() {
  if (!requireSelection()) return 0;
  if (selected.kind == ITEM_VOLUME_LEVEL) {
    currentFolder.depth = -1;
    currentFolder.host[0] = 0;
    return 1;
  }
  if (selected.kind != ITEM_FOLDER && selected.kind != ITEM_VOLUME)
    return failWith(MAC_FOLDER_NOT_FOUND);
  HostPath next;
  if (!childPath(&selected.parent, selected.hostName, &next)) return 0;
  uint8_t path[MAC_PATH_MAX + 1];
  if (macPathOf(&next, path, MAC_PATH_MAX) < 0) return failWith(MAC_BAD_NAME);
  const int fd = openFolder(&next);
  if (fd < 0) return 0;
  close(fd);
  currentFolder = next;
  return 1;
}

void enterRequest(const uint8_t*, int, Answer* a) {
  const int ok = enterSelected();
  if (ok) {
    answerStatus(a, STATUS_ANSWER, MAC_OK);
  } else {
    answerStatus(a, 0x09, partnerStatus);
  }
  logStatus(0x09, "-", ok, selected.macName, selectOk ? selected.macLength : 0);
}

void volumeLevelRequest(const uint8_t*, int, Answer* a) {
  currentFolder.depth = -1;
  currentFolder.host[0] = 0;
  answerStatus(a, STATUS_ANSWER, MAC_OK);
  logRequest(0x0A, "-", "ok", nullptr, 0);
}

// ---- 0Bh make folder ----

// A folder given a date with its select takes it: a new one when it is
// made, an existing one when it is asked to be made again (which still
// answers that it exists). Restores put a folder's date back this way once
// its contents are in.
void dateSelectedFolder(int dirFd) {
  time_t when;
  if (selectInfo.date == 0 || !unpackDosStamp(selectInfo.date, selectInfo.time, &when)) return;
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(dirFd, selected.hostName, times, AT_SYMLINK_NOFOLLOW);
}

int makeSelected() {
  if (!requireSelection()) return 0;
  if (selected.kind == ITEM_FOLDER && selected.parent.depth >= 0 && !partnerOptions.refuseWrites) {
    const int dirFd = openFolder(&selected.parent);
    if (dirFd >= 0) {
      dateSelectedFolder(dirFd);
      close(dirFd);
    }
  }
  if (selected.kind != ITEM_NONE) return failWith(MAC_DUPLICATE);
  if (!validNewMacName(selected.macName, selected.macLength)) return failWith(MAC_BAD_NAME);
  if (selected.parent.depth < 0) return failWith(MAC_PARAMETER);  // volumes are not made here
  if (partnerOptions.refuseWrites) return failWith(MAC_VOLUME_LOCKED);
  const int dirFd = openFolder(&selected.parent);
  if (dirFd < 0) return 0;
  const int ok = mkdirat(dirFd, selected.hostName, 0777) == 0 ? 1 : failWithErrno(errno);
  if (ok) dateSelectedFolder(dirFd);
  close(dirFd);
  if (ok) selected.kind = ITEM_FOLDER;
  return ok;
}

void makeFolderRequest(const uint8_t*, int, Answer* a) {
  const int ok = makeSelected();
  answerStatus(a, STATUS_ANSWER, ok ? MAC_OK : partnerStatus);
  logStatus(0x0B, "-", ok, selected.macName, selectOk ? selected.macLength : 0);
}

// ---- 0Dh rename ----

// Moves the part of the current folder's path that runs through the renamed
// folder onto its new name.
void followRename(const char* newHost) {
  if (!pathWithin(&currentFolder, &selected.parent, selected.hostName)) return;
  HostPath oldPath, newPath;
  childPath(&selected.parent, selected.hostName, &oldPath);
  childPath(&selected.parent, newHost, &newPath);
  const size_t n = strlen(oldPath.host);
  char rest[HOST_PATH_CAP];
  strcpy(rest, currentFolder.host + n);
  if (strlen(newPath.host) + strlen(rest) + 1 > sizeof currentFolder.host) {
    currentFolder = selected.parent;
    return;
  }
  const size_t head = strlen(newPath.host);
  memcpy(currentFolder.host, newPath.host, head);
  strcpy(currentFolder.host + head, rest);
  // The PC's path buffer holds 255 characters: a path grown past that
  // leaves the current folder where the renamed one is.
  uint8_t path[MAC_PATH_MAX + 1];
  if (macPathOf(&currentFolder, path, MAC_PATH_MAX) < 0) currentFolder = selected.parent;
}

// Renames without replacing anything: the new name, shown or not, must be
// free (a change of case on a folder that ignores case is the same entry).
int renameEntry(int dirFd, const char* from, const char* to) {
  if (renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0) return 1;
  if (errno != EINVAL && errno != ENOSYS) return failWithErrno(errno);
  struct stat a, b;
  if (fstatat(dirFd, to, &b, AT_SYMLINK_NOFOLLOW) == 0 &&
      (fstatat(dirFd, from, &a, AT_SYMLINK_NOFOLLOW) != 0 || a.st_ino != b.st_ino ||
       a.st_dev != b.st_dev)) {
    return failWith(MAC_DUPLICATE);
  }
  return renameat(dirFd, from, dirFd, to) == 0 ? 1 : failWithErrno(errno);
}

// The PC's hidden file takes the name of the file it replaced, which a
// host folder may hold beside another spelling of it (HFS would not): when
// the name is free as spelled, the rename goes there and the other
// spelling stays as it was. 1 with target's host name set to it.
int replacingSpelling(const uint8_t* name, int nameLength, Item* target) {
  if (selected.kind != ITEM_FILE || !hiddenFileHostName(selected.hostName)) return 0;
  char host[HOST_NAME_CAP];
  if (hostNameFromMac(name, nameLength, host, HOST_NAME_CAP) < 0) return 0;
  const int dirFd = openFolder(&selected.parent);
  if (dirFd < 0) return 0;
  const int taken = hostNameTaken(dirFd, host);
  close(dirFd);
  if (taken) return 0;
  strcpy(target->hostName, host);
  target->kind = ITEM_NONE;
  return 1;
}

int renameSelected(const uint8_t* data, int length) {
  if (!requireSelection()) return 0;
  if (selected.kind == ITEM_NONE) return failWith(MAC_NOT_FOUND);
  if (selected.kind == ITEM_VOLUME_LEVEL) return failWith(MAC_PARAMETER);
  const uint8_t* name = data + ITEM_RECORD;
  int nameLength = length - ITEM_RECORD;
  if (selected.kind != ITEM_FILE && nameLength > 1 && name[nameLength - 1] == ':') nameLength--;
  if (!validNewMacName(name, nameLength)) return failWith(MAC_BAD_NAME);
  if (partnerOptions.refuseWrites) return failWith(MAC_VOLUME_LOCKED);
  if (selected.locked) return failWith(MAC_FILE_LOCKED);
  if (macFileIs(&selected.parent, selected.hostName)) return failWith(MAC_BUSY);
  Item target;
  // The new name is looked up in the folder of the renamed item.
  if (!resolveMacPathIn(&selected.parent, name, nameLength, &target)) return 0;
  const bool itself = target.kind != ITEM_NONE && strcmp(target.hostName, selected.hostName) == 0;
  if (target.kind != ITEM_NONE && !itself && !replacingSpelling(name, nameLength, &target))
    return failWith(MAC_DUPLICATE);
  if (itself) {
    // The same item under another spelling (a change of case): take the
    // new spelling, or nothing to do when it is the same.
    if (nameLength == selected.macLength && memcmp(name, selected.macName, nameLength) == 0)
      return 1;
    if (hostNameFromMac(name, nameLength, target.hostName, HOST_NAME_CAP) < 0)
      return failWith(MAC_BAD_NAME);
  }
  const int dirFd = openFolder(&selected.parent);
  if (dirFd < 0) return 0;
  int ok = renameEntry(dirFd, selected.hostName, target.hostName);
  if (ok) {
    char oldSidecar[HOST_NAME_CAP + 2], newSidecar[HOST_NAME_CAP + 2];
    if (sidecarName(selected.hostName, oldSidecar, sizeof oldSidecar) &&
        sidecarName(target.hostName, newSidecar, sizeof newSidecar) &&
        renameat(dirFd, oldSidecar, dirFd, newSidecar) != 0 && errno == ENOENT) {
      unlinkat(dirFd, newSidecar, 0);  // a stray sidecar must not dress the renamed file
    }
    followRename(target.hostName);
    strcpy(selected.hostName, target.hostName);
    memcpy(selected.macName, name, nameLength);
    selected.macLength = nameLength;
  }
  close(dirFd);
  return ok;
}

void renameRequest(const uint8_t* data, int length, Answer* a) {
  const int ok = length >= ITEM_RECORD ? renameSelected(data, length) : failWith(MAC_PARAMETER);
  answerStatus(a, STATUS_ANSWER, ok ? MAC_OK : partnerStatus);
  logStatus(0x0D, "-", ok, length > ITEM_RECORD ? data + ITEM_RECORD : nullptr,
            length > ITEM_RECORD ? length - ITEM_RECORD : 0);
}

void unknownRequest(uint8_t type, Answer* a) {
  answerStatus(a, STATUS_ANSWER, MAC_PARAMETER);
  logRequest(type, "-", "err=50", nullptr, 0);
}

typedef void (*RequestHandler)(const uint8_t* data, int length, Answer* a);

// The catalogue, indexed by request code.
const RequestHandler handlers[] = {
    itemRequest,           // 00h select, first, next, first for the tree
    openRequest,           // 01h open the selected file
    closeRequest,          // 02h close
    readRequest,           // 03h next block
    writeRequest,          // 04h store a block
    deleteRequest,         // 05h delete, or eject a volume
    nullptr,               // 06h
    nullptr,               // 07h
    currentFolderRequest,  // 08h free space and current path
    enterRequest,          // 09h enter the selected folder
    volumeLevelRequest,    // 0Ah go to the volume level
    makeFolderRequest,     // 0Bh make a folder of the selected name
    nullptr,               // 0Ch
    renameRequest,         // 0Dh rename the selected item
};
const int HANDLER_COUNT = sizeof handlers / sizeof handlers[0];
static_assert(sizeof handlers / sizeof handlers[0] == 0x0E, "one handler slot per code 00h-0Dh");

}  // namespace

int startPartner(const char* root) {
  abandonMacFile();
  selectOk = 0;
  selectStatus = MAC_NOT_FOUND;
  memset(&selected, 0, sizeof selected);
  entries = nullptr;
  entryCount = entryNext = 0;
  return openRoot(root);
}

void stopPartner() { abandonMacFile(); }

void serveRequest(uint8_t type, const uint8_t* data, int length, Answer* answer) {
  partnerStatus = MAC_OK;
  if (type < HANDLER_COUNT && handlers[type]) {
    handlers[type](data, length, answer);
  } else {
    unknownRequest(type, answer);
  }
}
