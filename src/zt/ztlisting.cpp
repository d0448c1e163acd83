/*
 * Fetches the MacBinary header of a Macintosh file and prints entries as listing lines.
 * readItemHead opens the file on the partner, reads one block and lets decodeItemHead pick out the
 * fields. printListing sends no requests and works from the entry and an optional head; JSON wins
 * over the long form when both are set.
 */
#include "zt/ztlisting.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/state.h"
#include "link/requests.h"
#include "zt/ztcommon.h"
#include "zt/ztoptions.h"
#include "zt/ztstamps.h"

namespace {

uint32_t bigEndian32(const uint8_t* at) {
  // The cast keeps a first byte of 0x80 or more from overflowing a signed int when shifted by 24.
  // Bytes 00 01 02 03 give 66051.
  return static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

// Needs room for five bytes in out. Four zero bytes become "....", the form in which arrivesAsText
// recognises a missing type.
void fourCharacters(const uint8_t* at, char* out) {
  for (int i = 0; i < 4; ++i)
    out[i] = at[i] < 0x20 || at[i] == 0x7F ? '.' : static_cast<char>(at[i]);
  out[4] = '\0';
}

const char* kindOf(const MacEntry& e) {
  return e.kind == KIND_VOLUME ? "volume" : e.kind == KIND_FOLDER ? "folder" : "file";
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void printJson(const MacEntry& e, const ZtItemHead* head) {
  std::string stamp = ztStampText(e.date, e.time, 'T');
  std::string name = macText(bareName(e).c_str());
  // Without a head, a file shows null type and creator, its entry size as data and 0 as rsrc. An
  // incomplete head is still used and yields empty strings and zeros.
  int file = !isFolder(e);
  std::printf(
      "{\"name\":%s,\"kind\":\"%s\",\"type\":%s,\"creator\":%s,\"data\":%lu,\"rsrc\":%lu,"
      "\"modified\":%s}\n",
      jsonString(name).c_str(), kindOf(e),
      file && head ? jsonString(macText(head->type)).c_str() : "null",
      file && head ? jsonString(macText(head->creator)).c_str() : "null",
      static_cast<unsigned long>(file && head ? head->dataLength : e.size),
      static_cast<unsigned long>(file && head ? head->resourceLength : 0),
      stamp.empty() ? "null" : jsonString(stamp).c_str());
}

void printLong(const MacEntry& e, const ZtItemHead* head) {
  std::string stamp = ztStampText(e.date, e.time, ' ');
  int file = !isFolder(e) && head != nullptr;
  // The temporary strings behind these c_str() pointers live until the whole printf statement
  // ends, so the pointers must not be stored for later use.
  std::printf("%-6s %-4s %-4s %10lu %10lu  %-19s  %s\n", kindOf(e),
              file ? macText(head->type).c_str() : "-", file ? macText(head->creator).c_str() : "-",
              static_cast<unsigned long>(file ? head->dataLength : e.size),
              static_cast<unsigned long>(file ? head->resourceLength : 0),
              stamp.empty() ? "-" : stamp.c_str(), shown(macText(e.name)).c_str());
}

}  // namespace

void decodeItemHead(const uint8_t* bytes, int length, ZtItemHead* head) {
  // Cleared first, so a block that is too short leaves empty strings and zero lengths instead of
  // old data.
  std::memset(head, 0, sizeof *head);
  head->complete = length >= ZT_MACBINARY_HEAD;
  if (!head->complete) return;
  fourCharacters(bytes + 65, head->type);
  fourCharacters(bytes + 69, head->creator);
  head->dataLength = bigEndian32(bytes + 83);
  head->resourceLength = bigEndian32(bytes + 87);
  int nameLength = bytes[1];
  // The name is stored with a length byte in front and no terminator. A length outside 1 to 63
  // leaves it empty.
  if (nameLength >= 1 && nameLength <= 63) {
    std::memcpy(head->name, bytes + 2, static_cast<size_t>(nameLength));
    head->name[nameLength] = '\0';
  }
}

// A return of 1 means the exchange worked, not that a header arrived; callers must also check
// head->complete. With selected set, name is not used and the partner's current selection is
// opened.
int readItemHead(const char* name, int selected, ZtItemHead* head) {
  std::memset(head, 0, sizeof *head);
  if (!selected && !selectMacName(name, 0, 0)) return 0;
  if (!openMacFile(MAC_OPEN_READ + MAC_OPEN_MACBINARY) || !readMacBlock()) return 0;
  uint16_t n = answerLength();
  uint8_t bytes[ZT_MACBINARY_HEAD];
  std::memset(bytes, 0, sizeof bytes);
  // The copy is capped at the header size because an answer may be longer than the buffer. The
  // uncapped n goes to decodeItemHead, which only compares it with the minimum.
  std::memcpy(bytes, answerFrame.data, n < ZT_MACBINARY_HEAD ? n : ZT_MACBINARY_HEAD);
  decodeItemHead(bytes, n, head);
  return n == 0 || closeMacFile();
}

void printListing(const MacEntry& e, const ZtItemHead* head) {
  if (ztOptions.json) return printJson(e, head);
  if (ztOptions.longList) return printLong(e, head);
  std::printf("%s\n", shown(macText(e.name)).c_str());
}
