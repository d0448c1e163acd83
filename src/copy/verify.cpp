#include "copy/verify.h"

#include <cstring>

#include "copy/conversions.h"
#include "core/settings.h"
#include "core/state.h"
#include "link/packet.h"
#include "link/requests.h"
#include "link/transfer.h"
#include "platform/dosfs.h"

int verifyCopies = 0;

namespace {

constexpr uint32_t MACBINARY_HEAD = 128;
constexpr int TYPE_CREATOR_AT = 65;  // type and creator, 8 bytes
constexpr int TYPE_CREATOR_BYTES = 8;
constexpr int DATA_LENGTH_AT = 83;
constexpr int RESOURCE_LENGTH_AT = 87;
constexpr int SECONDARY_LENGTH_AT = 120;
constexpr uint32_t PC_CHUNK_BYTES = 4096;

// A reference read that failed (resultCode holds why), and its end.
constexpr int REFERENCE_END = -1;
constexpr int REFERENCE_FAILED = -2;

uint32_t bigEndian(const uint8_t* at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | at[i];
  return v;
}

uint64_t padded(uint64_t n) { return (n + MACBINARY_HEAD - 1) / MACBINARY_HEAD * MACBINARY_HEAD; }

// Where the content of a stream lies: every byte of a plain stream; of a
// MacBinary stream its two forks, placed by its header (a secondary header
// comes before the data fork, each part padded to 128 bytes).
struct StreamView {
  int macBinary;
  uint64_t offset;  // bytes of the stream taken so far
  uint8_t head[MACBINARY_HEAD];
  uint64_t dataStart, dataEnd, resourceStart, resourceEnd, streamEnd;
};

void layOut(StreamView* v) {
  uint32_t data = bigEndian(v->head + DATA_LENGTH_AT, 4);
  uint32_t resource = bigEndian(v->head + RESOURCE_LENGTH_AT, 4);
  v->dataStart = MACBINARY_HEAD + padded(bigEndian(v->head + SECONDARY_LENGTH_AT, 2));
  v->dataEnd = v->dataStart + data;
  v->resourceStart = v->dataStart + padded(data);
  v->resourceEnd = v->resourceStart + resource;
  v->streamEnd = v->resourceStart + padded(resource);
}

// Takes the next byte of the stream: 1 when it is content.
int contentByte(StreamView* v, uint8_t byte) {
  uint64_t at = v->offset++;
  if (!v->macBinary) return 1;
  if (at < MACBINARY_HEAD) {
    v->head[at] = byte;
    if (at == MACBINARY_HEAD - 1) layOut(v);
    return 0;
  }
  return (at >= v->dataStart && at < v->dataEnd) || (at >= v->resourceStart && at < v->resourceEnd);
}

// 1 once a MacBinary view has passed the end its header gives.
int pastStreamEnd(const StreamView* v) {
  return v->macBinary && v->offset >= MACBINARY_HEAD && v->offset >= v->streamEnd;
}

// One comparison: the source's bytes arrive through copySink, the
// reference (the copy) is pulled byte by byte as they come.
struct Comparison {
  StreamView source, reference;
  int looseHigh;  // a source byte above 7Fh matches any byte of the copy
  int (*pull)();  // the next byte of the copy, REFERENCE_END or _FAILED
  int stopped;    // a difference or a failed read ended it
};
Comparison cmp;

void stopWith(int16_t code) {
  cmp.stopped = 1;
  resultCode = code;
  transferError = TRANSFER_FAILED;
}

// The next content byte of the copy, REFERENCE_END or REFERENCE_FAILED.
int nextReferenceContent() {
  for (;;) {
    if (pastStreamEnd(&cmp.reference)) return REFERENCE_END;
    int b = cmp.pull();
    if (b < 0) return b;
    if (contentByte(&cmp.reference, static_cast<uint8_t>(b))) return b;
  }
}

// Once the source's header is complete: the copy's header, and the fields
// the partner keeps of it.
void compareHeads() {
  while (cmp.reference.offset < MACBINARY_HEAD) {
    int b = cmp.pull();
    if (b == REFERENCE_FAILED) return stopWith(resultCode);
    if (b < 0) return stopWith(ERR_VERIFY);
    contentByte(&cmp.reference, static_cast<uint8_t>(b));
  }
  const uint8_t *a = cmp.source.head, *b = cmp.reference.head;
  if (std::memcmp(a + TYPE_CREATOR_AT, b + TYPE_CREATOR_AT, TYPE_CREATOR_BYTES) != 0 ||
      std::memcmp(a + DATA_LENGTH_AT, b + DATA_LENGTH_AT, 8) != 0)
    stopWith(ERR_VERIFY);
}

// a of the source, b of the copy.
int sameByte(int a, int b) { return a == b || (cmp.looseHigh && a >= 0x80); }

void compareByte(uint8_t byte) {
  if (cmp.stopped) return;
  if (!contentByte(&cmp.source, byte)) {
    if (cmp.source.macBinary && cmp.source.offset == MACBINARY_HEAD) compareHeads();
    return;
  }
  int b = nextReferenceContent();
  if (b == REFERENCE_FAILED) return stopWith(resultCode);
  if (b < 0 || !sameByte(byte, b)) stopWith(ERR_VERIFY);
}

// After the source's last byte: the copy must end too (a MacBinary copy
// after the padding of its last fork).
void compareEnd() {
  if (cmp.stopped) return;
  if (cmp.source.macBinary && cmp.source.offset < MACBINARY_HEAD) return stopWith(ERR_VERIFY);
  while (cmp.reference.macBinary && !pastStreamEnd(&cmp.reference)) {
    int b = cmp.pull();
    if (b == REFERENCE_FAILED) return stopWith(resultCode);
    if (b < 0) break;
    if (contentByte(&cmp.reference, static_cast<uint8_t>(b))) return stopWith(ERR_VERIFY);
  }
  int b = cmp.pull();
  if (b == REFERENCE_FAILED) return stopWith(resultCode);
  if (b >= 0) stopWith(ERR_VERIFY);
}

// Runs the copy's loop from source into the comparison; 1 when the two are
// the same. resultCode and transferError are left as the run ended them.
int runComparison(uint16_t source, int macBinary, int looseHigh, int (*pull)()) {
  std::memset(&cmp, 0, sizeof cmp);
  cmp.source.macBinary = cmp.reference.macBinary = macBinary;
  cmp.looseHigh = looseHigh;
  cmp.pull = pull;
  copySink = compareByte;
  resultCode = RESULT_OK;
  if (settings.convertToAscii) {
    copyAscii(source, SINK_HANDLE);
  } else {
    copyPlain(source, SINK_HANDLE);
  }
  if (!transferError) compareEnd();
  copySink = nullptr;
  return !transferError;
}

// --- The PC copy: the file written so far, then what transferBuffer holds.

struct PcReference {
  int handle;
  uint32_t fileLeft;  // bytes of the file not read yet
  uint32_t tailAt;    // next byte of transferBuffer
  uint32_t have, at;  // bytes in chunk, next one
  uint8_t chunk[PC_CHUNK_BYTES];
};
PcReference pcRef;

int pullPc() {
  if (pcRef.at < pcRef.have) return pcRef.chunk[pcRef.at++];
  if (pcRef.fileLeft > 0) {
    uint32_t want = pcRef.fileLeft < PC_CHUNK_BYTES ? pcRef.fileLeft : PC_CHUNK_BYTES, got = 0;
    if (!dosRead(pcRef.handle, pcRef.chunk, want, &got) || got == 0) {
      resultCode = ERR_FILE_READ;
      return REFERENCE_FAILED;
    }
    pcRef.fileLeft -= got;
    pcRef.have = got;
    pcRef.at = 1;
    return pcRef.chunk[0];
  }
  if (pcRef.tailAt < pcIndex) return transferBuffer[pcRef.tailAt++];
  return REFERENCE_END;
}

// --- The Macintosh copy: its blocks, read with 03h as the copy reads them.

struct MacReference {
  uint8_t block[MAC_BLOCK_BYTES];
  uint16_t count, at;
  int ended;       // no block is to be asked for
  int closeAfter;  // the partner still holds the file open
};
MacReference macRef;

int pullMac() {
  if (macRef.at < macRef.count) return macRef.block[macRef.at++];
  if (macRef.ended) return REFERENCE_END;
  macRef.ended = 1;
  if (!readMacBlock()) {
    // A status answer: the partner could not read the file, and closed it.
    if (resultCode == RESULT_OK) resultCode = ERR_FILE_READ;
    macRef.closeAfter = 0;
    return REFERENCE_FAILED;
  }
  uint16_t n = answerLength();
  if (n > MAC_BLOCK_BYTES) {
    resultCode = ERR_BLOCK_TRANSFER;
    return REFERENCE_FAILED;
  }
  if (n == 0) {
    macRef.closeAfter = 0;
    return REFERENCE_END;
  }
  std::memcpy(macRef.block, answerFrame.data, n);
  macRef.count = n;
  macRef.at = 1;
  macRef.ended = n < MAC_BLOCK_BYTES;
  return macRef.block[0];
}

// Opens the Macintosh copy for reading; 1 when open.
int openMacReference(const char* name, uint8_t form) {
  std::memset(&macRef, 0, sizeof macRef);
  if (!queryCurrentFolder() || !selectMacName(name, 0, 0)) return 0;
  if (!macNameExists()) {
    resultCode = ERR_VERIFY;
    return 0;
  }
  if (!openMacFile(static_cast<uint8_t>(MAC_OPEN_READ + form))) return 0;
  macRef.closeAfter = 1;
  return 1;
}

// Closes the Macintosh copy unless the partner ended it or the line failed;
// a failed close becomes resultCode when nothing failed before.
void closeMacReference() {
  if (!macRef.closeAfter || resultCode == ERR_COMMUNICATION) return;
  int16_t kept = resultCode;
  if (!closeMacFile() && kept == RESULT_OK) return;
  resultCode = kept;
}

}  // namespace

int verifyPcTarget(const char* source, uint16_t pcTarget, uint16_t date, uint16_t time) {
  uint32_t written = 0, at = 0;
  std::memset(&pcRef, 0, sizeof pcRef);
  if (!dosSeek(pcTarget, 0, DOS_SEEK_CURRENT, &written) ||
      !dosSeek(pcTarget, 0, DOS_SEEK_START, &at)) {
    resultCode = ERR_FILE_READ;
    return 0;
  }
  pcRef.handle = pcTarget;
  pcRef.fileLeft = written;
  uint16_t from = openTransferFile(source, TRANSFER_READ, 0, date, time);
  int same = 0;
  if (!transferError) {
    same = runComparison(from, 0, 0, pullPc);
    int16_t kept = resultCode;
    resultCode = RESULT_OK;
    transferError = TRANSFER_OK;
    closeTransferFile(from);
    if (kept != RESULT_OK || resultCode != RESULT_OK) same = 0;
    if (kept != RESULT_OK) resultCode = kept;
  }
  transferError = TRANSFER_OK;
  dosSeek(pcTarget, 0, DOS_SEEK_END, &at);
  return same;
}

int verifyMacTarget(const char* source, const char* target, uint16_t date, uint16_t time) {
  const int macBinary = isMacBinaryTransfer;
  const uint8_t form = macBinary                   ? MAC_OPEN_MACBINARY
                       : settings.convertIntlChars ? MAC_OPEN_INTL
                                                   : 0;
  if (!openMacReference(target, form)) return 0;
  uint16_t from = openTransferFile(source, TRANSFER_READ, 1, date, time);
  int same = 0;
  if (!transferError) {
    same = runComparison(from, macBinary, form == MAC_OPEN_INTL, pullMac);
    int16_t kept = resultCode;
    transferError = TRANSFER_OK;
    closeTransferFile(from);
    resultCode = kept;
  }
  transferError = TRANSFER_OK;
  closeMacReference();
  return same && resultCode == RESULT_OK;
}
