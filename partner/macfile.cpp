/*
 * Streams one Macintosh file at a time in blocks, either as its plain data fork or as a MacBinary
 * stream joined from, or split into, a host file and its sidecar. All calls share the record named
 * file: openMacFile fills it, the block calls move its position through a table of segment ends,
 * and closeMacFile or abandonMacFile ends it. Written data goes to temporaries in the target's
 * folder, which take their final names only in finishWriting. A write that is abandoned or fails
 * in a block therefore leaves the target as it was.
 */
#include "partner/macfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "partner/appledouble.h"
#include "partner/charset.h"
#include "partner/dates.h"
#include "partner/macbinary.h"
#include "partner/options.h"
#include "partner/status.h"

namespace {

enum { CLOSED = 0, WRITING = 1, READING = 3 };

// Pieces of a MacBinary stream, in stream order.
enum Segment {
  SEG_HEADER,
  SEG_SECONDARY,
  SEG_DATA,
  SEG_DATA_PAD,
  SEG_RESOURCE,
  SEG_RESOURCE_PAD,
  SEG_REST
};

struct OpenFile {
  int state;
  StreamMode mode;
  HostPath parent;
  char hostName[HOST_NAME_CAP];
  int dirFd;
  int dataFd;
  int sidecarFd;
  // Reading.
  uint8_t header[MACBINARY_HEADER];
  uint64_t segmentEnd[SEG_REST + 1];  // stream offset where each segment ends
  uint64_t position;                  // stream offset of the next byte
  uint64_t resourceOffset;            // resource fork within the sidecar
  uint8_t buffer[65536];              // data fork read ahead
  int bufferIndex, bufferCount;
  // Writing.
  char tempName[64];
  char tempSidecar[64];
  // 1 when a regular file held the name at opening; it decides how putInPlace renames and whether
  // replacedMode is applied.
  int replacing;
  mode_t replacedMode;
  SelectInfo select;
  uint8_t finderInfo[FINDER_INFO_SIZE];
  MacFileInfo info;  // of the MacBinary stream being written
  int headerDone;
  int failed;  // the first error of a failed write, or 0
};

// Zeroed, the record is CLOSED but its descriptors read 0, not -1, so closeFds must not run before
// openMacFile has set them; abandonMacFile tests the state first.
OpenFile file = {};
unsigned tempCounter = 0;

void closeFds() {
  if (file.dataFd >= 0) close(file.dataFd);
  if (file.sidecarFd >= 0) close(file.sidecarFd);
  if (file.dirFd >= 0) close(file.dirFd);
  file.dataFd = file.sidecarFd = file.dirFd = -1;
  file.state = CLOSED;
}

bool anyNonZero(const uint8_t* p, int n) {
  for (int i = 0; i < n; i++) {
    if (p[i]) return true;
  }
  return false;
}

// Fills the stream segment table from the fork lengths.
void layOut(uint64_t secondary, uint64_t dataLength, uint64_t resourceLength, uint64_t rest) {
  // With no secondary header, 200 data bytes and 10 resource bytes the ends are 128, 128, 328,
  // 384, 394, 512 and 512.
  uint64_t* e = file.segmentEnd;
  e[SEG_HEADER] = MACBINARY_HEADER;
  e[SEG_SECONDARY] = e[SEG_HEADER] + macBinaryPadded(secondary);
  e[SEG_DATA] = e[SEG_SECONDARY] + dataLength;
  e[SEG_DATA_PAD] = e[SEG_SECONDARY] + macBinaryPadded(dataLength);
  e[SEG_RESOURCE] = e[SEG_DATA_PAD] + resourceLength;
  e[SEG_RESOURCE_PAD] = e[SEG_DATA_PAD] + macBinaryPadded(resourceLength);
  e[SEG_REST] = e[SEG_RESOURCE_PAD] + rest;
}

// A position equal to a segment's end belongs to a later one, so empty segments are skipped: in a
// file without a secondary header, 128 is already SEG_DATA. Everything past the padded resource
// fork is SEG_REST.
int segmentAt(uint64_t position) {
  int s = SEG_HEADER;
  while (s < SEG_REST && position >= file.segmentEnd[s]) s++;
  return s;
}

// ---- reading ----

int openForReading(const Item* item) {
  if (item->kind != ITEM_FILE)
    return failWith(item->kind == ITEM_NONE ? MAC_NOT_FOUND : MAC_PARAMETER);
  file.dirFd = openFolder(&item->parent);
  if (file.dirFd < 0) return 0;
  // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; the fstat below
  // then checks the very file that was opened.
  file.dataFd = openat(file.dirFd, item->hostName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (file.dataFd < 0 || fstat(file.dataFd, &st) != 0) return failWithErrno(errno);
  if (!S_ISREG(st.st_mode)) return failWith(MAC_NOT_FOUND);
  file.bufferIndex = file.bufferCount = 0;
  file.position = 0;
  if (!file.mode.macBinary) {
    layOut(0, 0, 0, 0);
    file.position = file.segmentEnd[SEG_SECONDARY];  // plain data: no header
    // The data segment has no planned end: streamBytes stops when the host file gives no more
    // bytes.
    file.segmentEnd[SEG_DATA] = UINT64_MAX;
    return 1;
  }
  // MacBinary holds fork lengths of 31 bits.
  if (static_cast<uint64_t>(st.st_size) >= 0x80000000u) return failWith(MAC_PARAMETER);
  AppleDouble ad;
  if (!readSidecar(file.dirFd, item->hostName, &ad)) return 0;
  if (ad.resourceLength >= 0x80000000u) return failWith(MAC_PARAMETER);
  // The Finder information is already in ad, so the sidecar is opened again only for its resource
  // fork.
  if (ad.resourceLength) {
    char name[HOST_NAME_CAP + 2];
    sidecarName(item->hostName, name, sizeof name);
    file.sidecarFd = openat(file.dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file.sidecarFd < 0) return failWithErrno(errno);
    file.resourceOffset = ad.resourceOffset;
  }
  MacFileInfo info = {};
  info.nameLength = item->macLength > 63 ? 63 : item->macLength;
  memcpy(info.name, item->macName, info.nameLength);
  memcpy(info.finderInfo, ad.finderInfo, 16);
  // Locked means that nobody, owner included, has write permission; finishWriting sets the same
  // state for a locked arrival.
  info.locked = (st.st_mode & 0222) == 0;
  info.dataLength = static_cast<uint32_t>(st.st_size);
  info.resourceLength = ad.resourceLength;
  info.modified = macSecondsOf(st.st_mtime);
  info.created = info.modified;
  encodeMacBinaryHeader(&info, file.header);
  layOut(0, info.dataLength, info.resourceLength, 0);
  return 1;
}

// Takes up to n bytes of the data fork; 0 at its end, -1 on error.
int takeData(uint8_t* out, int n) {
  if (file.bufferIndex == file.bufferCount) {
    ssize_t got;
    do {
      got = read(file.dataFd, file.buffer, sizeof file.buffer);
    } while (got < 0 && errno == EINTR);
    // The failure helper gives 0, which would mean the end of the fork here, so it is turned into
    // -1.
    if (got < 0) return failWithErrno(errno) - 1;
    file.bufferIndex = 0;
    file.bufferCount = static_cast<int>(got);
    if (got == 0) return 0;
  }
  const int take =
      n < file.bufferCount - file.bufferIndex ? n : file.bufferCount - file.bufferIndex;
  memcpy(out, file.buffer + file.bufferIndex, take);
  file.bufferIndex += take;
  return take;
}

// Produces the next bytes of the stream; returns the count (0 at its end)
// or -1 with partnerStatus set.
int streamBytes(uint8_t* out, int max) {
  // Fills the block across segment borders: a file with 200 data and 10 resource bytes fits one
  // 512-byte call, and the next call returns 0. The position moves only by what was really
  // obtained, so a short read just takes another turn.
  int n = 0;
  while (n < max) {
    const int seg = segmentAt(file.position);
    if (seg == SEG_REST) break;
    const uint64_t left = file.segmentEnd[seg] - file.position;
    const int want = left < static_cast<uint64_t>(max - n) ? static_cast<int>(left) : max - n;
    int got = want;
    if (seg == SEG_HEADER) {
      memcpy(out + n, file.header + file.position, want);
    } else if (seg == SEG_DATA) {
      got = takeData(out + n, want);
      if (got < 0) return -1;
      if (got == 0) {
        if (!file.mode.macBinary) break;  // plain data ends with the file
        // The header already sent promised the full length, so a short fork cannot end quietly.
        // Bytes added to the file since opening are not sent, because the segment end limits want.
        failWith(MAC_END_OF_FILE);        // the file shrank under us
        return -1;
      }
    } else if (seg == SEG_RESOURCE) {
      // Offset into the fork plus the fork's place in the sidecar: with the fork at 82 and its
      // segment starting at 384, position 390 reads from byte 88.
      const uint64_t at = file.resourceOffset + (file.position - file.segmentEnd[SEG_DATA_PAD]);
      const ssize_t r = pread(file.sidecarFd, out + n, want, static_cast<off_t>(at));
      if (r <= 0) {
        failWith(r < 0 ? MAC_IO_ERROR : MAC_END_OF_FILE);
        return -1;
      }
      got = static_cast<int>(r);
    } else {
      memset(out + n, 0, want);
    }
    n += got;
    file.position += got;
  }
  return n;
}

// ---- writing ----

int makeTemp(char* name, int cap, int* fd) {
  for (int attempt = 0; attempt < 100; attempt++) {
    // PREFIX, PID, "-" and counter is the form leftoverPid reads back; change both together, or
    // files of a killed partner are no longer found.
    snprintf(name, cap, "%s%d-%u", PARTNER_TEMP_PREFIX, static_cast<int>(getpid()), ++tempCounter);
    *fd = openat(file.dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (*fd >= 0 || errno != EEXIST) break;
  }
  if (*fd < 0) {
    // An empty name tells removeTemps that there is nothing of ours to unlink.
    name[0] = 0;
    return failWithErrno(errno);
  }
  return 1;
}

int writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A write that takes nothing is reported as a full disk; otherwise the loop would never end.
    if (w <= 0) return failWithErrno(w < 0 ? errno : ENOSPC);
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 1;
}

int openForWriting(const Item* item, const SelectInfo* info) {
  if (partnerOptions.refuseWrites) return failWith(MAC_VOLUME_LOCKED);
  if (item->kind == ITEM_NONE && !validNewMacName(item->macName, item->macLength) &&
      !hiddenFileMacName(item->macName, item->macLength))
    return failWith(MAC_BAD_NAME);
  if (item->kind != ITEM_NONE && item->kind != ITEM_FILE) return failWith(MAC_DUPLICATE);
  if (item->locked) return failWith(MAC_FILE_LOCKED);
  if (item->parent.depth < 0) return failWith(MAC_PARAMETER);  // no files beside volumes
  file.dirFd = openFolder(&item->parent);
  if (file.dirFd < 0) return 0;
  // The select said no such item: an entry of that name that is not shown
  // (a link, a FIFO, a device) is not replaced.
  if (item->kind == ITEM_NONE && hostNameTaken(file.dirFd, item->hostName))
    return failWith(MAC_DUPLICATE);
  file.select = *info;
  // Type and creator from the select serve plain files only; in a MacBinary write takeHeader
  // replaces them with the header's.
  memset(file.finderInfo, 0, sizeof file.finderInfo);
  memcpy(file.finderInfo, info->type, 4);
  memcpy(file.finderInfo + 4, info->creator, 4);
  file.replacing = item->kind == ITEM_FILE;
  struct stat st;
  if (file.replacing && fstatat(file.dirFd, item->hostName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) return failWith(MAC_DUPLICATE);  // no longer the file shown
    file.replacedMode = st.st_mode & 0777;  // no set-ID or sticky bit for what arrives
    AppleDouble old;
    // A plain replacement keeps the old type and creator unless told others.
    if (!anyNonZero(file.finderInfo, 8) && readSidecar(file.dirFd, item->hostName, &old)) {
      memcpy(file.finderInfo, old.finderInfo, 16);
    }
  } else {
    // The file went away after the select, so this becomes a new file, and putInPlace will take
    // the name only if it is still free.
    file.replacing = 0;
  }
  file.headerDone = 0;
  file.position = 0;
  file.failed = 0;
  return makeTemp(file.tempName, sizeof file.tempName, &file.dataFd);
}

// File data stored this run, for --fill-after and --refuse-after.
long storedThisRun = 0;

// 1 when a block of n bytes stays within the limit (0: none).
int roomForBlock(int n, long limit) { return limit <= 0 || n <= limit - storedThisRun; }

// Later errors do not replace the first one, which each further block and the close report again.
// Returns 0 so that callers can pass it on.
int failWrite(int status) {
  if (!file.failed) file.failed = status;
  return failWith(file.failed);
}

// Handles the completed MacBinary header: checks it, plans the stream and
// starts the sidecar.
int takeHeader() {
  if (!decodeMacBinaryHeader(file.header, &file.info)) return failWrite(MAC_PARAMETER);
  // The huge rest lets whatever follows the resource fork, such as a comment, be accepted and
  // dropped. Half the maximum leaves room to add the segment ends before it without wrapping.
  layOut(file.info.secondaryHeaderLength, file.info.dataLength, file.info.resourceLength,
         UINT64_MAX / 2);
  memset(file.finderInfo, 0, sizeof file.finderInfo);
  memcpy(file.finderInfo, file.info.finderInfo, 16);
  file.headerDone = 1;
  // No sidecar is needed, and sidecarFd stays -1; the resource segment is empty then, so
  // writeMacBinary never writes to it.
  if (!anyNonZero(file.finderInfo, FINDER_INFO_SIZE) && file.info.resourceLength == 0) return 1;
  if (!makeTemp(file.tempSidecar, sizeof file.tempSidecar, &file.sidecarFd))
    return failWrite(partnerStatus);
  uint8_t header[APPLEDOUBLE_HEADER];
  // The header goes out first with the final fork length, so the resource bytes can simply be
  // appended after it.
  buildAppleDouble(file.finderInfo, file.info.resourceLength, header);
  return writeAll(file.sidecarFd, header, sizeof header) ? 1 : failWrite(partnerStatus);
}

// Blocks may cut the stream anywhere. With blocks of 100 bytes, the first only fills the header;
// the second gives it 28 more, takeHeader runs, and the other 72 go to the segments that follow.
int writeMacBinary(const uint8_t* bytes, int n) {
  int i = 0;
  while (i < n) {
    if (!file.headerDone) {
      const int take = MACBINARY_HEADER - static_cast<int>(file.position) < n - i
                           ? MACBINARY_HEADER - static_cast<int>(file.position)
                           : n - i;
      memcpy(file.header + file.position, bytes + i, take);
      file.position += take;
      i += take;
      if (file.position == MACBINARY_HEADER && !takeHeader()) return 0;
      continue;
    }
    const int seg = segmentAt(file.position);
    const uint64_t left = file.segmentEnd[seg] - file.position;
    const int take = left < static_cast<uint64_t>(n - i) ? static_cast<int>(left) : n - i;
    // Only the two forks are stored; the secondary header, padding and rest just move the position
    // on.
    if (seg == SEG_DATA && !writeAll(file.dataFd, bytes + i, take)) return failWrite(partnerStatus);
    if (seg == SEG_RESOURCE && !writeAll(file.sidecarFd, bytes + i, take))
      return failWrite(partnerStatus);
    file.position += take;
    i += take;
  }
  return 1;
}

// Sets the stored file's modification time: the MacBinary header's, else
// the select's, else now.
void stampFile() {
  time_t when = 0;
  // A header date of 0 counts as not given and falls through to the select's stamp.
  if (file.mode.macBinary && file.info.modified) {
    when = hostTimeOfMacSeconds(file.info.modified);
  } else if (!unpackDosStamp(file.select.date, file.select.time, &when)) {
    return;  // the new file keeps the time it was written
  }
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  // Done through the descriptor after the last data write, since a further write would set the
  // time anew; the rename keeps it.
  futimens(file.dataFd, times);
}

// Writes the sidecar of a plain file that has a type or a creator.
int plainSidecar() {
  if (!anyNonZero(file.finderInfo, FINDER_INFO_SIZE)) return 1;
  if (!makeTemp(file.tempSidecar, sizeof file.tempSidecar, &file.sidecarFd)) return 0;
  uint8_t header[APPLEDOUBLE_HEADER];
  buildAppleDouble(file.finderInfo, 0, header);
  return writeAll(file.sidecarFd, header, sizeof header);
}

// Needs dirFd, so it must run before closeFds. Emptied names make a second call do nothing.
void removeTemps() {
  if (file.tempName[0]) unlinkat(file.dirFd, file.tempName, 0);
  if (file.tempSidecar[0]) unlinkat(file.dirFd, file.tempSidecar, 0);
  file.tempName[0] = file.tempSidecar[0] = 0;
}

// Moves the finished temporary onto the target's name. A new file takes
// only a free name, a replacement only a name that is still a regular
// file: whatever took the name meanwhile, shown or not, stays as it is.
int putInPlace() {
  if (!file.replacing) {
    // The flag makes the test for a free name and the rename one step.
    if (renameat2(file.dirFd, file.tempName, file.dirFd, file.hostName, RENAME_NOREPLACE) == 0)
      return 1;
    // These two errors mean that the kernel or file system does not know the flag; then the name
    // is looked up first and the plain rename below is used.
    if (errno != EINVAL && errno != ENOSYS) return failWithErrno(errno);
    if (hostNameTaken(file.dirFd, file.hostName)) return failWith(MAC_DUPLICATE);
  } else {
    struct stat st;
    if (fstatat(file.dirFd, file.hostName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
      return failWith(MAC_DUPLICATE);
    }
  }
  return renameat(file.dirFd, file.tempName, file.dirFd, file.hostName) == 0 ? 1
                                                                             : failWithErrno(errno);
}

int finishWriting() {
  if (file.failed) return failWith(file.failed);
  if (file.mode.macBinary) {
    if (!file.headerDone) return failWith(MAC_END_OF_FILE);
    // The padding after the resource fork may be absent, but not a byte before it: with 200 data
    // and 10 resource bytes, 394 bytes are enough and 393 are not.
    if (file.position < file.segmentEnd[SEG_RESOURCE]) return failWith(MAC_END_OF_FILE);
  } else if (!plainSidecar()) {
    return 0;
  }
  // Comes before the locking below, which strips write permission from whatever mode is set by
  // then.
  if (file.replacing) fchmod(file.dataFd, file.replacedMode);
  if (file.mode.macBinary && file.info.locked) {
    struct stat st;
    if (fstat(file.dataFd, &st) == 0) fchmod(file.dataFd, st.st_mode & 0555);  // arrives locked
  }
  stampFile();
  char sidecar[HOST_NAME_CAP + 2];
  sidecarName(file.hostName, sidecar, sizeof sidecar);
  // The data file goes first: if its name is refused, the old sidecar stays untouched as well.
  if (!putInPlace()) return 0;
  // The temporary now bears the target's name, so removeTemps has nothing left to remove for it.
  file.tempName[0] = 0;
  if (file.tempSidecar[0]) {
    if (renameat(file.dirFd, file.tempSidecar, file.dirFd, sidecar) != 0)
      return failWithErrno(errno);
    file.tempSidecar[0] = 0;
  } else {
    unlinkat(file.dirFd, sidecar, 0);  // a replaced file's old sidecar
  }
  return 1;
}

}  // namespace

int openMacFile(const Item* item, const StreamMode* mode, const SelectInfo* info) {
  abandonMacFile();
  file.mode = *mode;
  // Character conversion would alter the header, its CRC and the resource fork, so it is for plain
  // data only.
  if (file.mode.macBinary) file.mode.convert = 0;
  file.parent = item->parent;
  strcpy(file.hostName, item->hostName);
  // Set before anything can fail, so that the cleanup below closes only what was opened.
  file.dirFd = file.dataFd = file.sidecarFd = -1;
  file.tempName[0] = file.tempSidecar[0] = 0;
  const int ok = mode->writing ? openForWriting(item, info) : openForReading(item);
  // The state is still CLOSED here and abandonMacFile would do nothing, so a failed opening is
  // cleaned up directly.
  if (!ok) {
    const int status = partnerStatus;
    removeTemps();
    closeFds();
    return failWith(status);
  }
  file.state = mode->writing ? WRITING : READING;
  return 1;
}

// Success with *n of 0 is the end of the stream. The file is closed at that moment, so a further
// read or a closeMacFile gives MAC_NOT_OPEN; after an error it stays open until closed or
// abandoned.
int readMacBlock(uint8_t* out, int max, int* n) {
  *n = 0;
  if (file.state != READING) return failWith(MAC_NOT_OPEN);
  const int got = streamBytes(out, max);
  if (got < 0) return 0;
  if (got == 0) {
    closeFds();
    return 1;
  }
  if (file.mode.convert) convertMacToPc(out, got);
  *n = got;
  return 1;
}

int writeMacBlock(const uint8_t* bytes, int n) {
  if (file.state != WRITING) return failWith(MAC_NOT_OPEN);
  if (file.failed) return failWith(file.failed);
  if (n == 0) return 1;
  if (partnerOptions.fullVolume) return failWrite(MAC_DISK_FULL);
  // The limits count all files of the run. With 900 bytes stored and a limit of 1000, a block of
  // 100 passes and one of 101 is refused whole.
  if (!roomForBlock(n, partnerOptions.fillAfter)) return failWrite(MAC_DISK_FULL);
  if (!roomForBlock(n, partnerOptions.refuseAfter)) return failWrite(MAC_VOLUME_LOCKED);
  // Counts the block as received, MacBinary header and padding included, before it is written.
  storedThisRun += n;
  if (file.mode.macBinary) return writeMacBinary(bytes, n);
  if (!file.mode.convert) return writeAll(file.dataFd, bytes, n) ? 1 : failWrite(partnerStatus);
  // The caller's bytes are const, so they are converted in a copy, piece by piece: 10000 bytes go
  // as 4096, 4096 and 1808.
  uint8_t converted[4096];
  for (int i = 0; i < n; i += static_cast<int>(sizeof converted)) {
    const int take =
        n - i < static_cast<int>(sizeof converted) ? n - i : static_cast<int>(sizeof converted);
    memcpy(converted, bytes + i, take);
    convertPcToMac(converted, take);
    if (!writeAll(file.dataFd, converted, take)) return failWrite(partnerStatus);
  }
  return 1;
}

int closeMacFile() {
  if (file.state == CLOSED) return failWith(MAC_NOT_OPEN);
  int ok = 1;
  if (file.state == WRITING) {
    ok = finishWriting();
    const int status = partnerStatus;
    // After success the names are already empty; after a failure this removes what was not put in
    // place. The file ends up closed either way.
    removeTemps();
    partnerStatus = status;
  }
  closeFds();
  return ok;
}

// Drops a write without touching the target; with nothing open it does nothing, so openMacFile can
// call it every time.
void abandonMacFile() {
  if (file.state == WRITING) removeTemps();
  if (file.state != CLOSED) closeFds();
}

int macFileIs(const HostPath* parent, const char* hostName) {
  return file.state != CLOSED && file.parent.depth == parent->depth &&
         strcmp(file.parent.host, parent->host) == 0 && strcmp(file.hostName, hostName) == 0;
}

int macFileOnVolume(const char* volumeHostName) {
  if (file.state == CLOSED || file.parent.depth < 0) return 0;
  const size_t n = strlen(volumeHostName);
  // The name must match the whole first part of the path: "Work" matches "Work" and "Work/a" but
  // not "Works".
  return strncmp(file.parent.host, volumeHostName, n) == 0 &&
         (file.parent.host[n] == 0 || file.parent.host[n] == '/');
}
