#include "link/transfer.h"

#include <cstdio>
#include <cstring>

#include "core/fileservices.h"
#include "core/settings.h"
#include "core/state.h"
#include "link/copyhooks.h"
#include "link/packet.h"
#include "link/requests.h"
#include "platform/dosfs.h"

uint16_t transferError = TRANSFER_OK;
uint16_t sourceAtEnd = 0;
uint16_t isMacBinaryTransfer = 0;
uint16_t pcIndex = 0;
uint16_t pcCount = 0;
uint16_t pcWriting = 0;
uint8_t macBlock[MAC_BLOCK_BYTES];
uint16_t macIndex = 0;
uint16_t macCount = 0;
uint16_t macMode = MAC_CLOSED;
uint16_t statusPending = 0;
MacTransfer macTransfer = {};

namespace {

constexpr int MACBINARY_BLOCK = 128;
constexpr int DATA_LENGTH_AT = 84;      // low three bytes of the data-fork length
constexpr int RESOURCE_LENGTH_AT = 88;  // low three bytes of the resource-fork length

void fail(int16_t code) {
  transferError = TRANSFER_FAILED;
  resultCode = code;
}

// A request of the stream failed: the link's own code is already set.
void failOnLine() {
  transferError = TRANSFER_FAILED;
  if (resultCode == ERR_COMMUNICATION) macTransfer.lineFailed = 1;
}

int answerStatusOk() { return answerLength() > 0 && answerFrame.data[0] == 0; }

// --- PC side ---------------------------------------------------------------

void refillPc(uint16_t handle) {
  pcIndex = 0;
  uint32_t got = 0;
  if (!dosRead(handle, transferBuffer, TRANSFER_BUFFER_BYTES, &got)) {
    pcCount = 0;
    sourceAtEnd = 1;
    fail(ERR_FILE_READ);
    return;
  }
  pcCount = static_cast<uint16_t>(got);
  if (got == 0) sourceAtEnd = 1;
}

// Writes the buffered bytes. A write that stores fewer bytes than asked
// fails too: the disk is full, unless a critical error was answered with
// Ignore meanwhile.
void flushPc(uint16_t handle) {
  if (pcIndex == 0) return;
  uint32_t written = 0;
  if (!dosWrite(handle, transferBuffer, pcIndex, &written)) {
    fail(ERR_FILE_WRITE);
    return;
  }
  if (written < pcIndex) {
    fail(criticalErrorFlag ? ERR_FILE_WRITE : ERR_DISK_FULL);
    return;
  }
  pcIndex = 0;
}

uint16_t openPc(const char* name, int mode, uint16_t date, uint16_t time) {
  uint16_t targetTime, targetDate;
  if (mode == TRANSFER_WRITE && readFileStamp(name, &targetTime, &targetDate) &&
      !checkExistingTarget(date, time, targetDate, targetTime)) {
    return 0;
  }
  pcWriting = pcCount = pcIndex = 0;
  transferError = TRANSFER_OK;
  int handle = 0;
  // A target is written beside the file it replaces and takes its place
  // only once whole, so a copy that fails leaves the old file as it was.
  if (mode == TRANSFER_WRITE ? !dosCreateReplacement(name, &handle)
                             : !dosOpen(name, DOS_OPEN_READ, &handle)) {
    fail(ERR_FILE_CREATE);
    return 0;
  }
  uint16_t h = static_cast<uint16_t>(handle);
  pcWriting = static_cast<uint16_t>(mode);
  if (mode == TRANSFER_WRITE) {
    pcCount = TRANSFER_BUFFER_BYTES;
  } else {
    sourceAtEnd = 0;
    refillPc(h);
    if (transferError) dosClose(handle);
  }
  return h;
}

void closePc(uint16_t handle) {
  int writing = pcWriting;
  pcWriting = pcCount = 0;
  if (!writing) {
    dosClose(handle);
    return;
  }
  if (!transferError) flushPc(handle);
  if (transferError) {
    dosDiscardReplacement(handle);
  } else if (!dosCommitReplacement(handle)) {
    fail(ERR_FILE_WRITE);
  }
}

// --- Macintosh side ----------------------------------------------------------

// A copy onto an existing Macintosh file is written under a hidden name in
// the target's folder; only once it is whole and closed is the old file
// deleted and the new one renamed to the old one's name.
constexpr char MAC_TEMP_PREFIX[] = ".ztmac-copy-";
constexpr int MAC_TEMP_TRIES = 99;
constexpr int MAC_NEW_NAME_MAX = 31;  // the longest name a rename may give
constexpr int TYPE_AND_CREATOR = 8;

uint32_t bigEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

uint64_t padded(uint64_t n) {
  return (n + MACBINARY_BLOCK - 1) / MACBINARY_BLOCK * MACBINARY_BLOCK;
}

// The MacBinary header at the start of the first block: bytes 0, 74 and 82
// zero, a name of 1 to 63 characters and forks shorter than 2^31.
int macBinaryHeaderValid(const uint8_t* h, uint16_t n) {
  return n >= MACBINARY_BLOCK && h[0] == 0 && h[74] == 0 && h[82] == 0 && h[1] >= 1 && h[1] <= 63 &&
         bigEndian32(h + 83) < 0x80000000u && bigEndian32(h + 87) < 0x80000000u;
}

// The stream length a MacBinary header announces.
uint64_t macBinaryLength(const uint8_t* h) {
  uint64_t secondary = static_cast<uint64_t>(h[120]) << 8 | h[121];
  uint64_t comment = static_cast<uint64_t>(h[99]) << 8 | h[100];
  return MACBINARY_BLOCK + padded(secondary) + padded(bigEndian32(h + 83)) +
         padded(bigEndian32(h + 87)) + padded(comment);
}

void failOnLength(uint16_t fault) {
  macTransfer.sizeFault = fault;
  fail(ERR_BLOCK_TRANSFER);
}

// Holds the block of n bytes in answerFrame to the announced length. 1
// when it fits; 0 with the read failed (macTransfer.sizeFault).
int blockWithinLength(uint16_t n) {
  if (isMacBinaryTransfer && macTransfer.receivedBytes == 0) {
    if (!macBinaryHeaderValid(answerFrame.data, n)) {
      failOnLength(MAC_SIZE_NO_HEADER);
      return 0;
    }
    macTransfer.announcedBytes = macBinaryLength(answerFrame.data);
  }
  uint64_t total = macTransfer.receivedBytes + n;
  if (total > macTransfer.announcedBytes) {
    failOnLength(MAC_SIZE_LONG);
    return 0;
  }
  macTransfer.receivedBytes = total;
  if (n < MAC_BLOCK_BYTES && total != macTransfer.announcedBytes) {
    failOnLength(MAC_SIZE_SHORT);
    return 0;
  }
  return 1;
}

void refillMac() {
  if (!readMacBlock()) {
    sourceAtEnd = 1;
    // A status answer instead of data: the partner could not read the file.
    if (resultCode == RESULT_OK) resultCode = ERR_FILE_READ;
    failOnLine();
    return;
  }
  uint16_t n = answerLength();
  if (n > MAC_BLOCK_BYTES) {
    // The partner still holds the file open: the close sends 02h.
    fail(ERR_BLOCK_TRANSFER);
    return;
  }
  // After an empty answer the partner has ended the file itself.
  if (n == 0) sourceAtEnd = 1;
  if (!blockWithinLength(n)) return;
  macCount = n;
  macIndex = 0;
  if (n > 0) std::memcpy(macBlock, answerFrame.data, n);
}

// Collects the partner's answer to the block sent last.
int collectBlockAnswer() {
  if (!statusPending) return 1;
  if (!receiveFrame()) {
    failOnLine();
    return 0;
  }
  statusPending = 0;
  if (!answerStatusOk()) {
    fail(ERR_FILE_WRITE);
    return 0;
  }
  return 1;
}

// Sends the buffered block after collecting the answer to the one before,
// so the partner stores a block while the next one is assembled.
void flushMac() {
  if (!collectBlockAnswer()) return;
  if (macIndex == 0) return;
  setRequest(REQUEST_WRITE_BLOCK, macIndex);
  std::memcpy(requestFrame.data, macBlock, macIndex);
  if (!sendFrame()) {
    failOnLine();
    return;
  }
  statusPending = 1;
  macIndex = 0;
}

void closeMac();

// The temporary for the name: the folder part of the name (up to its last
// ":"), the prefix and the try's number. 0 when it does not fit.
int buildTempName(const char* name, int attempt) {
  const char* colon = std::strrchr(name, ':');
  size_t folder = colon ? static_cast<size_t>(colon - name) + 1 : 0;
  int n = std::snprintf(macTransfer.tempName, sizeof macTransfer.tempName, "%.*s%s%d",
                        static_cast<int>(folder), name, MAC_TEMP_PREFIX, attempt);
  return n > 0 && n < static_cast<int>(sizeof macTransfer.tempName);
}

// The select answered for an existing target: selects a free temporary
// beside it, carrying the old file's type and creator (unless a Creator
// is set) with the source's date and time. A folder or volume of that
// name is refused (5), and so is an old name longer than a rename may
// give (only a host folder holds such names): the new file could not take
// it. 0 on failure.
int selectTemporary(const char* name, uint16_t date, uint16_t time) {
  if (answerItemLastChar() == ':' || answerItemNameLength() > MAC_NEW_NAME_MAX) {
    fail(ERR_FILE_CREATE);
    return 0;
  }
  answerItemName(macTransfer.finalName, sizeof macTransfer.finalName);
  uint8_t typeAndCreator[TYPE_AND_CREATOR];
  answerItemTypeAndCreator(typeAndCreator);
  for (int attempt = 1; attempt <= MAC_TEMP_TRIES; ++attempt) {
    if (!buildTempName(name, attempt)) break;
    if (!selectMacNameTyped(macTransfer.tempName, date, time, typeAndCreator)) {
      failOnLine();
      return 0;
    }
    if (!macNameExists()) {
      macTransfer.replacement = WRITING_TEMPORARY;
      return 1;
    }
  }
  fail(ERR_FILE_CREATE);
  return 0;
}

// Whether the old file still stands: 1 it does, 0 it is gone, -1 the
// partner did not say (resultCode kept).
int oldFileStands() {
  int16_t kept = resultCode;
  int answered = selectMacName(macTransfer.targetName, 0, 0);
  int stands = answered ? macNameExists() : -1;
  resultCode = kept;
  return stands;
}

// A rename whose answer did not come may still have been carried out: 1
// when the hidden file is gone and the old file's name is taken again
// (resultCode kept).
int renamedAfterAll() {
  int16_t kept = resultCode;
  int renamed = selectMacName(macTransfer.tempName, 0, 0) && !macNameExists() &&
                selectMacName(macTransfer.targetName, 0, 0) && macNameExists();
  resultCode = kept;
  return renamed;
}

// The whole temporary takes the old file's place: select and delete the
// old file (refused: 7), then select the temporary and rename it (18). A
// delete whose answer did not come (Esc, the line) may still have been
// carried out: the old file is looked for again, and the temporary is
// only ever deleted afterwards while the old file is known to stand; an
// unanswered rename is looked for the same way.
void putTemporaryInPlace() {
  if (!selectMacName(macTransfer.targetName, 0, 0)) {
    failOnLine();
    return;
  }
  if (macNameExists() && !deleteMacItem()) {
    int stands = oldFileStands();
    if (stands != 0) {
      if (stands < 0) macTransfer.replacement = OLD_FILE_DELETED;  // not known: both are kept
      failOnLine();
      return;
    }
    resultCode = RESULT_OK;
  }
  macTransfer.replacement = OLD_FILE_DELETED;
  if ((!selectMacName(macTransfer.tempName, macTransfer.date, macTransfer.time) ||
       !renameSelectedMacItem(macTransfer.finalName)) &&
      !renamedAfterAll()) {
    failOnLine();
    return;
  }
  resultCode = RESULT_OK;
  macTransfer.replacement = REPLACING_NOTHING;
}

uint16_t openMac(const char* name, int mode, uint16_t date, uint16_t time) {
  transferError = TRANSFER_OK;
  macTransfer.lineFailed = 0;
  macIndex = macCount = 0;
  macMode = MAC_CLOSED;
  uint16_t openMode = mode == TRANSFER_WRITE ? MAC_WRITING : MAC_READING;
  if (mode == TRANSFER_WRITE) {
    macCount = MAC_BLOCK_BYTES;
    statusPending = 0;
  }
  macTransfer.replacement = REPLACING_NOTHING;
  // A read names the file in the partner's current folder at once; a write
  // asks for that folder first, as its answer carries the free space.
  if ((mode == TRANSFER_WRITE && !queryCurrentFolder()) || !selectMacName(name, date, time)) {
    failOnLine();
    return MAC_HANDLE;
  }
  if (mode == TRANSFER_WRITE && macNameExists()) {
    if (!checkExistingTarget(date, time, answerItemDate(), answerItemTime())) return MAC_HANDLE;
    std::strcpy(macTransfer.targetName, name);  // it fitted the select
    macTransfer.date = date, macTransfer.time = time;
    if (!selectTemporary(name, date, time)) return MAC_HANDLE;
  }
  macTransfer.sizeFault = MAC_SIZE_OK;
  macTransfer.announcedBytes = answerItemSize();
  macTransfer.receivedBytes = 0;
  isMacBinaryTransfer = static_cast<uint16_t>(decideMacBinary());
  uint8_t flags = isMacBinaryTransfer         ? MAC_OPEN_MACBINARY
                  : settings.convertIntlChars ? MAC_OPEN_INTL
                                              : 0;
  if (!openMacFile(static_cast<uint8_t>(openMode + flags))) {
    failOnLine();
    macTransfer.replacement = REPLACING_NOTHING;  // the temporary was never made
    return MAC_HANDLE;
  }
  macMode = openMode;
  if (mode == TRANSFER_READ) {
    sourceAtEnd = 0;
    refillMac();
    if (transferError) {
      // A failed open leaves no file open: the partner's is closed too.
      int16_t kept = resultCode;
      closeMac();
      fail(kept);
    }
  }
  return MAC_HANDLE;
}

void closeMac() {
  if (macMode == MAC_WRITING && !macTransfer.lineFailed) {
    // After a failed copy the rest is not sent: the target is deleted.
    if (!transferError) flushMac();
    if (!macTransfer.lineFailed && collectBlockAnswer() && !closeMacFile()) failOnLine();
    if (!transferError && macTransfer.replacement == WRITING_TEMPORARY) {
      // A copy that must be read back is checked under its temporary name,
      // while the old file still stands: one that differs never takes its
      // place.
      if (macTransfer.temporaryCheck != nullptr &&
          !macTransfer.temporaryCheck(macTransfer.tempName)) {
        transferError = TRANSFER_FAILED;
      } else {
        putTemporaryInPlace();
      }
    }
  } else if (macMode == MAC_READING && !sourceAtEnd && !macTransfer.lineFailed) {
    if (!closeMacFile()) failOnLine();
  }
  macMode = MAC_CLOSED;
  macCount = 0;
}

uint32_t bigEndian24(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 16 | static_cast<uint32_t>(at[1]) << 8 | at[2];
}

uint32_t blocksOf(uint32_t length) { return (length + MACBINARY_BLOCK - 1) / MACBINARY_BLOCK; }

}  // namespace

uint16_t openTransferFile(const char* name, int mode, int pcSide, uint16_t date, uint16_t time) {
  transferError = TRANSFER_OK;
  return pcSide ? openPc(name, mode, date, time) : openMac(name, mode, date, time);
}

int getTransferByte(uint16_t handle) {
  if (handle == MAC_HANDLE) {
    if (macIndex >= macCount) {
      if (sourceAtEnd || transferError) return -1;
      refillMac();
      if (sourceAtEnd || transferError) return -1;
    }
    return macBlock[macIndex++];
  }
  if (pcIndex >= pcCount) {
    if (sourceAtEnd || transferError) return -1;
    refillPc(handle);
    if (sourceAtEnd || transferError) return -1;
  }
  return transferBuffer[pcIndex++];
}

void putTransferByte(uint8_t byte, uint16_t handle) {
  if (handle == MAC_HANDLE) {
    if (macIndex >= macCount) flushMac();
    if (transferError) return;
    macBlock[macIndex++] = byte;
    return;
  }
  if (pcIndex >= pcCount) flushPc(handle);
  if (transferError) return;
  transferBuffer[pcIndex++] = byte;
}

int transferAtEnd(uint16_t handle) {
  if (sourceAtEnd) return 1;
  if (handle == MAC_HANDLE) return macCount < MAC_BLOCK_BYTES && macIndex >= macCount;
  return pcCount < TRANSFER_BUFFER_BYTES && pcIndex >= pcCount;
}

void closeTransferFile(uint16_t handle) {
  if (handle == MAC_HANDLE) {
    closeMac();
  } else {
    closePc(handle);
  }
}

int removeMacTarget(const char* name) {
  int state = macTransfer.replacement;
  macTransfer.replacement = REPLACING_NOTHING;
  if (state == OLD_FILE_DELETED) return 0;
  const char* doomed = state == WRITING_TEMPORARY ? macTransfer.tempName : name;
  return queryCurrentFolder() && selectMacName(doomed, 0, 0) && deleteMacItem();
}

int checkExistingTarget(uint16_t sourceDate, uint16_t sourceTime, uint16_t targetDate,
                        uint16_t targetTime) {
  if (settings.copyNewerOnly &&
      (sourceDate < targetDate || (sourceDate == targetDate && sourceTime <= targetTime))) {
    resultCode = sourceDate == targetDate && sourceTime == targetTime ? ERR_TARGET_UNMODIFIED
                                                                      : ERR_SOURCE_OLDER;
    transferError = TRANSFER_FAILED;
    return 0;
  }
  if (settings.confirmOverwrite) {
    KeyCode answer = hookOverwriteAnswer();
    if (answer != 'Y') {
      resultCode = answer == KEY_ESC ? ERR_COPY_ABORTED : ERR_OVERWRITE_DECLINED;
      transferError = TRANSFER_DECLINED;
      return 0;
    }
  }
  return 1;
}

int decideMacBinary() {
  if (activePane == MAC_PANE) return settings.transferMethod == 1;
  if (currentPcEntry == nullptr || pcCount <= RESOURCE_LENGTH_AT + 2) return 0;
  uint32_t size = currentPcEntry->size;
  if (size < MACBINARY_BLOCK) return 0;
  uint32_t blocks = blocksOf(bigEndian24(transferBuffer + DATA_LENGTH_AT)) +
                    blocksOf(bigEndian24(transferBuffer + RESOURCE_LENGTH_AT));
  return (size - 1) / MACBINARY_BLOCK == blocks;
}
