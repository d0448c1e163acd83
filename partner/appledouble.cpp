/*
 * Converts between the bytes of an AppleDouble sidecar and a small record holding the Finder
 * information and the place of the resource fork. Reading goes from the host name to the sidecar
 * name, then to a bounded read of the file's start, then to the parser, which checks each entry
 * against the file size. The fork's data is never copied here, only its offset and length. The
 * builder produces the fixed two-entry header, to which the caller appends the fork.
 */
#include "partner/appledouble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "partner/status.h"

namespace {

const uint32_t APPLEDOUBLE_MAGIC = 0x00051607;
const uint32_t APPLEDOUBLE_VERSION = 0x00020000;
const uint32_t ENTRY_RESOURCE_FORK = 2;
const uint32_t ENTRY_FINDER_INFO = 9;
// 16 characters plus the terminating zero, which is not copied into the header.
const char FILLER[17] = "Mac OS X        ";

// Big-endian. The first byte is widened before the shift because 80h or more shifted by 24 would
// overflow an int.
uint32_t get32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace

int parseAppleDouble(const uint8_t* bytes, size_t n, uint64_t fileSize, AppleDouble* out) {
  memset(out, 0, sizeof *out);
  // 26 bytes are the fixed part: magic 4, version 4, filler 16, entry count 2.
  if (n < 26 || get32(bytes) != APPLEDOUBLE_MAGIC) return failWith(MAC_PARAMETER);
  const uint32_t version = get32(bytes + 4);
  if (version != APPLEDOUBLE_VERSION && version != 0x00010000) return failWith(MAC_PARAMETER);
  const unsigned count = (bytes[24] << 8) | bytes[25];
  // The entry table must lie in the bytes read; two entries need 26 + 24 = 50.
  if (26 + 12ull * count > n) return failWith(MAC_PARAMETER);
  // Entries are gathered here and copied to *out only after the last one passes, so a bad later
  // entry leaves *out zero.
  AppleDouble found = {};
  for (unsigned i = 0; i < count; i++) {
    const uint8_t* e = bytes + 26 + 12 * i;
    const uint32_t id = get32(e), offset = get32(e + 4), length = get32(e + 8);
    // Added in 64 bits so that a huge offset cannot wrap. The limit is the whole file, not n, as
    // the fork may lie beyond the bytes read.
    if (static_cast<uint64_t>(offset) + length > fileSize) return failWith(MAC_PARAMETER);
    if (id == ENTRY_FINDER_INFO) {
      // The Finder information must lie in the bytes read.
      const size_t take = length < FINDER_INFO_SIZE ? length : FINDER_INFO_SIZE;
      if (offset + take > n) return failWith(MAC_PARAMETER);
      memcpy(found.finderInfo, bytes + offset, take);
    } else if (id == ENTRY_RESOURCE_FORK) {
      found.resourceOffset = offset;
      found.resourceLength = length;
    }
  }
  *out = found;
  return 1;
}

void buildAppleDouble(const uint8_t finderInfo[FINDER_INFO_SIZE], uint32_t resourceLength,
                      uint8_t header[APPLEDOUBLE_HEADER]) {
  memset(header, 0, APPLEDOUBLE_HEADER);
  put32(header, APPLEDOUBLE_MAGIC);
  put32(header + 4, APPLEDOUBLE_VERSION);
  memcpy(header + 8, FILLER, 16);
  // Low byte of the big-endian entry count; byte 24 stays zero from the memset.
  header[25] = 2;
  put32(header + 26, ENTRY_FINDER_INFO);
  // 26 + 2 * 12 = 50, right after the entry table; 32 bytes later comes 82, the fork's offset.
  put32(header + 30, 50);
  put32(header + 34, FINDER_INFO_SIZE);
  put32(header + 38, ENTRY_RESOURCE_FORK);
  put32(header + 42, APPLEDOUBLE_HEADER);
  put32(header + 46, resourceLength);
  memcpy(header + 50, finderInfo, FINDER_INFO_SIZE);
}

int sidecarName(const char* hostName, char* out, int cap) {
  const int n = snprintf(out, cap, "._%s", hostName);
  // snprintf returns the length without the terminating zero, so n equal to cap already means a
  // cut name.
  return n > 0 && n < cap;
}

int readSidecar(int dirFd, const char* hostName, AppleDouble* out) {
  memset(out, 0, sizeof *out);
  char name[1024];
  if (!sidecarName(hostName, name, sizeof name)) return 1;
  // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
  // on a FIFO.
  const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT || errno == ELOOP || errno == ENAMETOOLONG ? 1 : failWithErrno(errno);
  struct stat st;
  // macOS puts extended attributes into the Finder information entry, so
  // its header can reach a few kilobytes; 64 KB covers any real one.
  static uint8_t buffer[65536];
  // Stays -1 for anything but a regular file, which skips the parser and leaves the record zero.
  ssize_t n = -1;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = pread(fd, buffer, sizeof buffer, 0);
  close(fd);
  if (n > 0)
    parseAppleDouble(buffer, static_cast<size_t>(n), static_cast<uint64_t>(st.st_size), out);
  return 1;
}
