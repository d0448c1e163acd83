// Rewriting the program's own file: opening the image the program runs
// from, finding where its initialised data lie in the file, and replacing a
// marked block of a file (the running program's included) through a copy
// renamed over it.
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"

using namespace dosfs_private;

namespace {

// Copies the file at fd (size bytes) into out.
int copyContents(int in, int out, off_t size) {
  char buf[65536];
  off_t done = 0;
  while (done < size) {
    // Reading at an explicit position leaves the descriptor's own offset alone; a file that ends
    // before size bytes makes the copy fail.
    ssize_t n = pread(in, buf, sizeof buf, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    for (ssize_t w = 0; w < n;) {
      ssize_t m = write(out, buf + w, static_cast<size_t>(n - w));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) {
        // A write of 0 bytes sets no errno, so one is supplied for the caller to report.
        if (m == 0) errno = ENOSPC;
        return 0;
      }
      w += m;
    }
    done += n;
  }
  return 1;
}

// Writes at the given position whatever the file offset is, going on after partial writes; a
// length of 0 succeeds at once.
int writeAll(int fd, const void* data, size_t length, off_t at) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = pwrite(fd, p, length, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    p += n;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return 1;
}

// One attempt of dosPatchFile on the resolved host path.
int patchAttempt(const std::string& path, int drive, uint32_t offset, const void* marker,
                 int markerLength, const void* data, int length) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return hostFailure(errno, drive, ACCESS_READ, DOS_ERR_FILE_NOT_FOUND);
  // The marker lies at offset and the data follow it: offset 1000, marker 16 and data 40 end at
  // 1056. The sum is taken in 64 bits so that a large offset cannot wrap, and a block past the end
  // of the file is refused, so the file never grows.
  uint64_t end = static_cast<uint64_t>(offset) + markerLength + length;
  if (!S_ISREG(st.st_mode) || hostReadOnly(path, st) || end > static_cast<uint64_t>(st.st_size)) {
    return failWith(DOS_ERR_ACCESS_DENIED);
  }
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return hostFailure(errno, drive, ACCESS_READ, DOS_ERR_FILE_NOT_FOUND);
  std::vector<char> found(static_cast<size_t>(markerLength));
  ssize_t got = pread(in, found.data(), found.size(), offset);
  // The marker must be found where the caller expects it, or nothing is written; it is itself
  // never changed.
  if (got != markerLength || std::memcmp(found.data(), marker, found.size()) != 0) {
    close(in);
    return failWith(DOS_ERR_ACCESS_DENIED);
  }
  size_t slash = path.rfind('/');
  // The copy is made in the same folder because rename works only within one file system.
  std::string temp = path.substr(0, slash + 1) + ".ztmac-save-XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) {
    int err = errno;
    close(in);
    return hostFailure(err, drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  // The steps stop at the first failure. The block goes over the finished copy, fsync comes before
  // the rename so that the name does not pass to contents not yet on disk, and the times are set
  // last because writing changes them.
  int ok =
      copyContents(in, out, st.st_size) &&
      writeAll(out, data, static_cast<size_t>(length), static_cast<off_t>(offset) + markerLength) &&
      fchmod(out, st.st_mode & 07777) == 0 &&
      ((st.st_uid == geteuid() && st.st_gid == getegid()) ||
       fchown(out, st.st_uid, st.st_gid) == 0) &&
      fsync(out) == 0 && futimens(out, times) == 0;
  // Kept now, since the closes below may change errno.
  int err = errno;
  close(in);
  if (close(out) != 0 && ok) {
    ok = 0;
    err = errno;
  }
  // The name passes to the new file in one step, and a running program keeps its old image, which
  // could not be opened for writing while it runs.
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = 0;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return hostFailure(err, drive, ACCESS_WRITE, DOS_ERR_ACCESS_DENIED);
  }
  return DONE;
}

}  // namespace

int dosOpenProgramFile(int* handle) {
  ensureInit();
  // Asked before opening, so that no descriptor is left over when the table is full.
  if (freeHandleSlot() < 0) {
    dosError = DOS_ERR_TOO_MANY_FILES;
    return 0;
  }
  // This link leads to the running image even after its file was renamed or replaced.
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    dosError = DOS_ERR_FILE_NOT_FOUND;
    return 0;
  }
  takeHandle(fd, -1, handle);  // -1: no drive, so no critical errors
  return 1;
}

namespace {

// Carries the address into the dl_iterate_phdr callback and the result back out.
struct AddressLookup {
  uintptr_t address;
  uint64_t offset;
  int found;
};

// Looks the address up in the segments the first object (the program
// itself) loaded from its file; stops after that object.
int lookUpInProgram(struct dl_phdr_info* info, size_t, void* data) {
  AddressLookup* lookup = static_cast<AddressLookup*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    // The file size of the segment is the limit, not its memory size: zero-filled data beyond it
    // have no bytes in the file and are not found.
    if (segment.p_type != PT_LOAD || lookup->address < start ||
        lookup->address >= start + segment.p_filesz)
      continue;
    // A segment loaded at 0x5000 from file offset 0x3000 puts address 0x5010 at 0x3010.
    lookup->offset = segment.p_offset + (lookup->address - start);
    lookup->found = 1;
  }
  return 1;
}

}  // namespace

int dosProgramFileOffset(const void* address, uint32_t* offset) {
  AddressLookup lookup{reinterpret_cast<uintptr_t>(address), 0, 0};
  dl_iterate_phdr(lookUpInProgram, &lookup);
  if (!lookup.found || lookup.offset > 0xFFFFFFFFu) {
    dosError = DOS_ERR_FILE_NOT_FOUND;
    return 0;
  }
  *offset = static_cast<uint32_t>(lookup.offset);
  return 1;
}

int dosPatchFile(const char* name, uint32_t offset, const void* marker, int markerLength,
                 const void* data, int length) {
  // A negative length would turn into a huge size in the casts of patchAttempt.
  if (markerLength < 0 || length < 0) {
    dosError = DOS_ERR_FUNCTION;
    return 0;
  }
  int outcome = runOnName(name, ACCESS_WRITE, 0, [&](Target& t, HostEntry& e, int found) {
    if (!found || e.isDir) {
      return failWith(found ? DOS_ERR_ACCESS_DENIED : DOS_ERR_FILE_NOT_FOUND);
    }
    std::string path = realOrNormal(joinHost(t.dir, e.host));  // a link: its target
    return patchAttempt(path, t.drive, offset, marker, markerLength, data, length);
  });
  return outcome == DONE;
}
