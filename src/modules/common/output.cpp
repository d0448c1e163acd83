#include "modules/common/output.h"

#include <cstring>

#include "modules/common/exitcode.h"
#include "platform/modfile.h"

uint8_t *outputNext = nullptr;
uint8_t *outputLimit = nullptr;

namespace {

// The file holds fileBytes bytes before its write position; after them come
// the other half (full or empty) and then the current half up to outputNext.
int outputHandle = MODFILE_NONE;
uint8_t *current = nullptr;
uint8_t *other = nullptr;
int halfSize = 0;
bool otherFull = false;
uint64_t fileBytes = 0;
uint64_t fileLength = 0;  // the file's length: more than fileBytes after a read-back

int writeAll(const uint8_t *bytes, long count) {
  while (count > 0) {
    long n = modFileWrite(outputHandle, bytes, count);
    if (n == 0) return moduleFail(EXIT_DISK_FULL);
    if (n < 0) return moduleFail(EXIT_WRITE);
    bytes += n;
    count -= n;
    fileBytes += static_cast<uint64_t>(n);
  }
  if (fileBytes > fileLength) fileLength = fileBytes;
  return 1;
}

void swapHalves() {
  uint8_t *t = current;
  current = other;
  other = t;
}

// Brings the last bytes of the file (one half, or fewer when the file is
// shorter) back into memory as the current half. 1, or 0 with EXIT_WRITE.
int readBackHalf() {
  long count =
      fileBytes < static_cast<uint64_t>(halfSize) ? static_cast<long>(fileBytes) : halfSize;
  uint64_t start = fileBytes - static_cast<uint64_t>(count);
  if (!modFileSeek(outputHandle, static_cast<int64_t>(start))) return moduleFail(EXIT_WRITE);
  long got = 0;
  while (got < count) {
    long n = modFileRead(outputHandle, current + got, count - got);
    if (n <= 0) return moduleFail(EXIT_WRITE);
    got += n;
  }
  if (!modFileSeek(outputHandle, static_cast<int64_t>(start))) return moduleFail(EXIT_WRITE);
  fileBytes = start;
  outputNext = current + count;
  outputLimit = current + halfSize;
  return 1;
}

}  // namespace

int outputStart(int handle, uint8_t *first, uint8_t *second, int size) {
  outputHandle = handle;
  current = first;
  other = second;
  halfSize = size;
  otherFull = false;
  fileBytes = 0;
  fileLength = 0;
  outputNext = current;
  outputLimit = current + size;
  return 1;
}

void outputStop() {
  outputHandle = MODFILE_NONE;
  current = other = nullptr;
  outputNext = outputLimit = nullptr;
  halfSize = 0;
  otherFull = false;
}

int outputWriteSlow(uint8_t byte) {
  if (current == nullptr) return moduleFail(EXIT_WRITE);
  // The current half is full: the other one goes to the file, then is filled.
  if (otherFull && !writeAll(other, halfSize)) return 0;
  swapHalves();
  otherFull = true;
  outputNext = current;
  outputLimit = current + halfSize;
  *outputNext++ = byte;
  return 1;
}

int writeOutputBytesSlow(const uint8_t *bytes, int count) {
  while (count > 0) {
    int room = static_cast<int>(outputLimit - outputNext);
    if (room == 0) {
      if (!outputWriteSlow(*bytes++)) return 0;
      count--;
      continue;
    }
    int n = count < room ? count : room;
    std::memcpy(outputNext, bytes, n);
    outputNext += n;
    bytes += n;
    count -= n;
  }
  return 1;
}

int takeBackOutputByte(uint8_t *byte) {
  if (current == nullptr) return 0;
  if (outputNext == current) {
    if (otherFull) {
      swapHalves();
      otherFull = false;
      outputNext = current + halfSize;
      outputLimit = outputNext;
    } else if (fileBytes > 0) {
      if (!readBackHalf()) return 0;
    } else {
      return 0;  // nothing written yet
    }
  }
  *byte = *--outputNext;
  return 1;
}

uint64_t outputPosition() {
  uint64_t inMemory = static_cast<uint64_t>(outputNext - current);
  if (otherFull) inMemory += static_cast<uint64_t>(halfSize);
  return fileBytes + inMemory;
}

int flushOutput() {
  if (current == nullptr) return 1;
  if (otherFull) {
    if (!writeAll(other, halfSize)) return 0;
    otherFull = false;
  }
  if (!writeAll(current, static_cast<long>(outputNext - current))) return 0;
  // Bytes taken back after they had reached the file must not stay in it.
  if (fileLength > fileBytes) {
    if (!modFileTruncate(outputHandle, static_cast<int64_t>(fileBytes)))
      return moduleFail(EXIT_WRITE);
    fileLength = fileBytes;
  }
  // Writing may go on: the written bytes start a fresh pair of halves.
  outputNext = current;
  outputLimit = current + halfSize;
  return 1;
}
