/*
 * Gathers exception records in a 1024-byte buffer that goes to the file when it overflows or the
 * list closes. Handle, header flag, document name and buffer are shared state, so one list is open
 * at a time. A record is built as a start, its parameter bytes and an end, in that order; for a
 * whole code, exceptionRecordByte is handed to the scanner, which calls it for each byte to show.
 */
#include "modules/common/exceptions.h"

#include <cstring>

#include "modules/common/codes.h"
#include "modules/common/codescan.h"
#include "modules/common/exitcode.h"
#include "platform/modfile.h"

namespace {

constexpr char HEADER_TITLE[] = "QUORVEL Exception List ";  // written with its NUL
constexpr char HEADER_FILE[] = "For file ==> ";
constexpr char RECORD_START[] = "At location ";
constexpr char RECORD_FILE[] = " in file ==>   ";
constexpr int LOCATION_WIDTH = 9;
constexpr int DOCUMENT_NAME_MAX = 128;
constexpr int LIST_BUFFER = 1024;

int listHandle = MODFILE_NONE;
bool headerWritten = false;
char document[DOCUMENT_NAME_MAX + 1];
uint8_t pending[LIST_BUFFER];
int pendingCount = 0;

int flushList() {
  const uint8_t *at = pending;
  int left = pendingCount;
  // Cleared before writing, so that after a failed write the flush at closing does not send the
  // same bytes again.
  pendingCount = 0;
  while (left > 0) {
    long n = modFileWrite(listHandle, at, left);
    if (n == 0) return moduleFail(EXIT_WRITE);
    if (n < 0) return moduleFail(EXIT_WRITE_EXCEPTIONS);
    at += n;
    left -= static_cast<int>(n);
  }
  return 1;
}

int put(const void *bytes, int count) {
  const auto *from = static_cast<const uint8_t *>(bytes);
  while (count > 0) {
    // A full buffer is flushed only when more bytes arrive: with 1020 pending, 10 new bytes go in
    // as 4, a flush, then 6.
    if (pendingCount == LIST_BUFFER && !flushList()) return 0;
    int n = count < LIST_BUFFER - pendingCount ? count : LIST_BUFFER - pendingCount;
    std::memcpy(pending + pendingCount, from, n);
    pendingCount += n;
    from += n;
    count -= n;
  }
  return 1;
}

int putText(const char *text) { return put(text, static_cast<int>(std::strlen(text))); }

int writeHeader() {
  headerWritten = true;
  return put(HEADER_TITLE, sizeof HEADER_TITLE) && putText("\r\n") && putText(HEADER_FILE) &&
         putText(document) && putText("\r\n\r\n");
}

}  // namespace

int exceptionListOpen(const char *hostPath, int create, const char *documentName) {
  // A list still open is written out and closed first, since its handle and buffer are reused
  // below.
  exceptionListClose();
  listHandle = create ? modFileCreate(hostPath) : modFileOpenAppend(hostPath);
  if (listHandle == MODFILE_NONE) return moduleFail(EXIT_OPEN_EXCEPTIONS);
  headerWritten = false;
  pendingCount = 0;
  std::strncpy(document, documentName, DOCUMENT_NAME_MAX);
  // strncpy adds no NUL when the name has 128 characters or more.
  document[DOCUMENT_NAME_MAX] = 0;
  return 1;
}

int exceptionListIsOpen() { return listHandle != MODFILE_NONE; }

int exceptionRecordStart(uint64_t location, const uint8_t *name) {
  if (listHandle == MODFILE_NONE) return moduleFail(EXIT_WRITE_EXCEPTIONS);
  if (!headerWritten && !writeHeader()) return 0;
  // The location right-aligned in 9 characters (wider only past 999,999,999).
  uint8_t reversed[24];
  int count = 0;
  // Digits come out lowest first: 1234 is held as 4321, then five blanks and the digits turned
  // round fill the nine places. Testing at the end gives location 0 its one digit.
  do {
    reversed[count++] = static_cast<uint8_t>('0' + location % 10);
    location /= 10;
  } while (location != 0);
  uint8_t number[24];
  int digits = 0;
  while (digits + count < LOCATION_WIDTH) number[digits++] = ' ';
  while (count > 0) number[digits++] = reversed[--count];
  return putText(RECORD_START) && put(number, digits) && putText(RECORD_FILE) && put("<", 1) &&
         put(name, CODE_NAME_LENGTH);
}

int exceptionRecordByte(uint8_t byte) {
  uint8_t shown = shownParameterByte(byte);
  return put(&shown, 1);
}

int exceptionRecordNested() { return put(">", 1); }

int exceptionRecordEnd() { return put(">\r\n", 3); }

int exceptionListClose() {
  if (listHandle == MODFILE_NONE) return 1;
  int ok = flushList();
  // The close stands first in the condition so that it also runs after a failed flush.
  if (!modFileClose(listHandle) && ok) ok = moduleFail(EXIT_WRITE_EXCEPTIONS);
  listHandle = MODFILE_NONE;
  return ok;
}

uint8_t shownParameterByte(uint8_t byte) {
  if (byte == CTL_US) return '|';
  if (byte == CTL_GS) return '<';
  return byte;
}

int exceptionRecordCode(uint64_t location, ScannedCode *code, int replay) {
  if (!exceptionRecordStart(location, code->name)) return 0;
  // A code already scanned has to be replayed, as a second scan would read on past its RS.
  int ok = replay ? replayCodeParameters(code, exceptionRecordByte)
                  : scanCodeParameters(code, exceptionRecordByte);
  return ok && exceptionRecordEnd();
}

int exceptionRecordHexByte(uint64_t location, uint8_t byte) {
  static const uint8_t HEX[CODE_NAME_LENGTH] = {'H', 'E', 'X'};
  uint8_t digits[2];
  formatHexByte(digits, byte);
  return exceptionRecordStart(location, HEX) && exceptionRecordByte(digits[0]) &&
         exceptionRecordByte(digits[1]) && exceptionRecordEnd();
}
