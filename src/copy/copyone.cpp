#include "copy/copyone.h"

#include <cstring>

#include "copy/conversions.h"
#include "copy/runnames.h"
#include "copy/verify.h"
#include "core/fileservices.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/names.h"
#include "link/copyhooks.h"
#include "link/requests.h"
#include "link/transfer.h"
#include "platform/dosfs.h"
#include "screen/prompts.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"

namespace {

constexpr uint8_t PLAIN_ATTR = 0x07;
constexpr uint8_t BRIGHT_ATTR = 0x0F;

// Appends text to buffer (COPY_NAME_BYTES in all), cutting what does not fit.
void appendCut(char* buffer, const char* text) {
  size_t used = std::strlen(buffer);
  size_t length = std::strlen(text);
  if (length > COPY_NAME_BYTES - 1 - used) length = COPY_NAME_BYTES - 1 - used;
  std::memcpy(buffer + used, text, length);
  buffer[used + length] = '\0';
}

// The default target name of a copy. A Macintosh name is received: the
// whole of it becomes the DOS name, so that a second character ":" cannot
// send the file to another drive.
void defaultTarget(char* name) {
  if (activePane == MAC_PANE) makeDosName(name);
}

void copyCut(char* buffer, const char* text) {
  buffer[0] = '\0';
  appendCut(buffer, text);
}

// The entry under the bar as a copy source; 0 for an empty pane, a folder,
// volume, synthetic entry or directory.
int takeSource(char* name, uint32_t* size, uint16_t* date, uint16_t* time) {
  if (paneCount[activePane] <= 0 || barIndex < 0 || barIndex >= paneCount[activePane]) return 0;
  if (activePane == MAC_PANE) {
    const MacEntry& e = macEntries[barIndex];
    if (e.kind == KIND_FOLDER || e.kind == KIND_VOLUME) return 0;
    copyCut(name, e.name);
    *size = e.size, *date = e.date, *time = e.time;
    return 1;
  }
  const PcEntry* e = currentPcEntry;
  if (e == nullptr || e->attr == ATTR_DIRECTORY) return 0;
  copyCut(name, e->name);
  *size = e->size, *date = e->date, *time = e->time;
  return 1;
}

// The prompt and the edit of the target name; 0 when cancelled or emptied.
int askTargetName(const char* source, char* target) {
  char prompt[COPY_NAME_BYTES];
  copyCut(prompt, settings.convertToAscii ? "ASCII Copy  " : "Copy  ");
  appendCut(prompt, source);
  appendCut(prompt, "  as  ");
  showPrompt(prompt);
  if (!editLine(target, TARGET_FIELD_LENGTH) || target[0] == '\0') return 0;
  openProgressScreen();
  return 1;
}

// Free space of the target side, fresh; 0 when the partner did not answer
// or the file cannot fit. *beyondFigure: the file is larger than the
// figure, which only said "at least".
int targetHasRoom(uint32_t size, int fromPc, int* beyondFigure) {
  // Only the target side's figure counts: a copy to the PC asks the partner
  // nothing here.
  if (fromPc) {
    if (!refreshFreeSpace()) return 0;
  } else {
    queryPcFreeSpace(0);
  }
  uint32_t room = fromPc ? macFreeBytes : pcFreeBytes;
  if (freeSpaceRefuses(size, room, fromPc)) {
    resultCode = ERR_DISK_FULL;
    return 0;
  }
  *beyondFigure = size >= room;
  return 1;
}

// A Macintosh volume that refused data for a file larger than the free
// space it could report has filled up.
int16_t filledVolumeCode(int16_t code, int fromPc, int beyondFigure) {
  return fromPc && beyondFigure && code == ERR_FILE_WRITE ? ERR_DISK_FULL : code;
}

}  // namespace

void showReadyLine(const char* source, const char* target, const char* asciiText) {
  ttyPutChar('\n');
  ttyPutChar('\n');
  ttyPutString("Ready to ");
  ttyPutString(activePane == PC_PANE ? "send " : "receive ");
  if (settings.convertToAscii) ttyPutString(asciiText);
  setAttr(BRIGHT_ATTR);
  ttyPutString(source);
  setAttr(PLAIN_ATTR);
  ttyPutString(" as ");
  setAttr(BRIGHT_ATTR);
  ttyPutString(target);
  setAttr(PLAIN_ATTR);
  ttyPutChar('\n');
}

int copyOneFile(int noPrompt) {
  resultCode = RESULT_NONE;
  setAttr(static_cast<uint8_t>(settings.loLightAttr));
  char source[COPY_NAME_BYTES], target[COPY_NAME_BYTES];
  uint32_t size = 0;
  uint16_t date = 0, time = 0;
  if (!takeSource(source, &size, &date, &time)) return 0;
  setAttr(PLAIN_ATTR);
  resultCode = RESULT_OK;
  std::strcpy(target, source);
  defaultTarget(target);
  if (!noPrompt && !askTargetName(source, target)) {
    resultCode = RESULT_NONE;
    return 0;
  }
  int toPc = activePane == MAC_PANE;
  if (toPc && !makeRunNameUnique(target)) {
    resultCode = ERR_FILE_CREATE;
    return 0;
  }
  showReadyLine(source, target, "as ASCII,  ");
  int copied = copyNamedFile(source, target, size, date, time, !toPc);
  if (copied && toPc) noteRunName(target);
  return copied;
}

namespace {

// The source of the copy being made, for the read-back of a replacement
// under its temporary name (transfer's macTransfer.temporaryCheck).
struct ReplacementCheck {
  const char* source;
  uint16_t date, time;
  int done;  // the copy was read back before it took the old file's place
};
ReplacementCheck replacementCheck;

int checkTemporary(const char* name) {
  replacementCheck.done = 1;
  return verifyMacTarget(replacementCheck.source, name, replacementCheck.date,
                         replacementCheck.time);
}

// One copy of source to target, read back when verifyCopies is set: the
// opens, the copy loop, the closes, the stamp; a failure removes a
// Macintosh target and leaves no PC one. beyondFigure: the target side's
// free space is past the figure it reports. 1 copied; 0 with resultCode.
int copyOnce(const char* source, const char* target, uint32_t size, uint16_t date, uint16_t time,
             int fromPc, int beyondFigure) {
  uint16_t from = openTransferFile(source, TRANSFER_READ, fromPc, date, time);
  if (transferError) return 0;
  uint16_t to = openTransferFile(target, TRANSFER_WRITE, !fromPc, date, time);
  if (transferError) {
    int16_t kept = resultCode;
    resultCode = RESULT_OK;
    closeTransferFile(from);
    resultCode = kept;
    return 0;
  }
  hookEstimateShown(copyBlockEstimate(size, isMacBinaryTransfer && !fromPc));
  if (settings.convertToAscii) {
    copyAscii(from, to);
  } else {
    copyPlain(from, to);
  }
  int16_t kept = resultCode;
  resultCode = RESULT_OK;
  closeTransferFile(from);
  if (kept != RESULT_OK) {
    transferError = TRANSFER_FAILED;  // an unfinished PC target is dropped
  } else if (verifyCopies && !fromPc && !transferError && !verifyPcTarget(source, to, date, time)) {
    kept = resultCode;  // the PC target differs: dropped before it takes its name
    transferError = TRANSFER_FAILED;
  }
  replacementCheck = ReplacementCheck{source, date, time, 0};
  macTransfer.temporaryCheck = verifyCopies && fromPc ? checkTemporary : nullptr;
  closeTransferFile(to);
  macTransfer.temporaryCheck = nullptr;
  if (kept == RESULT_OK) kept = resultCode;
  kept = filledVolumeCode(kept, fromPc, beyondFigure);
  // A new Macintosh target is read back under its own name once closed.
  if (kept == RESULT_OK && verifyCopies && fromPc && !replacementCheck.done &&
      !verifyMacTarget(source, target, date, time))
    kept = resultCode;
  if (!fromPc && kept == RESULT_OK) stampPcTarget(target, date, time);
  // A failed PC target never took the place of its name; on the Macintosh
  // what the copy wrote is removed (a file it was to replace stays).
  if (kept != RESULT_OK && fromPc) removeMacTarget(target);
  resultCode = kept;
  return resultCode == RESULT_OK;
}

}  // namespace

int copyNamedFile(const char* source, const char* target, uint32_t size, uint16_t date,
                  uint16_t time, int fromPc) {
  resultCode = RESULT_OK;
  // A Macintosh name the request frame cannot hold whole is refused before
  // anything is sent (cut, it would name another file).
  if (std::strlen(fromPc ? target : source) > static_cast<size_t>(ITEM_NAME_MAX)) {
    resultCode = ERR_TOO_LONG;
    return 0;
  }
  if (settings.copyDate != 0) {
    checkDateRange(date);
    if (resultCode != RESULT_OK) return 0;
  }
  int beyondFigure = 0;
  if (!targetHasRoom(size, fromPc, &beyondFigure)) return 0;
  int copied = copyOnce(source, target, size, date, time, fromPc, beyondFigure);
  // A copy that read back different is made again. Its target passed the
  // newer-only check and the overwrite question the first time.
  const uint16_t newerOnly = settings.copyNewerOnly, confirm = settings.confirmOverwrite;
  settings.copyNewerOnly = settings.confirmOverwrite = 0;
  for (int again = 0; !copied && resultCode == ERR_VERIFY && again < VERIFY_RECOPIES; ++again)
    copied = copyOnce(source, target, size, date, time, fromPc, beyondFigure);
  settings.copyNewerOnly = newerOnly;
  settings.confirmOverwrite = confirm;
  return copied;
}

uint32_t copyBlockEstimate(uint32_t size, int macBinaryReceived) {
  return size / 128 + (macBinaryReceived ? 3 : 1);
}

int freeSpaceRefuses(uint32_t size, uint32_t room, int toMac) {
  uint32_t ceiling = toMac ? MAC_FREE_CEILING : PC_FREE_CEILING;
  return room < ceiling && size >= room;
}

void checkDateRange(uint16_t date) {
  uint16_t limit = settings.copyDate;
  int passes = 0;
  switch (settings.dateRangeOp) {
    case 0: passes = date == limit; break;
    case 1: passes = date > limit; break;
    case 2: passes = date < limit; break;
    case 3: passes = date >= limit; break;
    case 4: passes = date <= limit; break;
    case 5: passes = date != limit; break;
  }
  resultCode = passes ? RESULT_OK : ERR_OUT_OF_RANGE;
}

void stampPcTarget(const char* name, uint16_t date, uint16_t time) {
  // The file a copy has just written, by the name it was written under: no
  // search along PATH, which would cost a look at every folder of it for
  // each file received (and could stamp another file of that name).
  int handle = 0;
  if (!dosOpen(name, DOS_OPEN_READWRITE, &handle)) return;
  setFileStamp(handle, time, date);
  dosClose(handle);
}

int removeFile(const char* name, int pcSide) {
  if (pcSide) return dosDelete(name);
  return queryCurrentFolder() && selectMacName(name, 0, 0) && deleteMacItem();
}
