#include "link/requests.h"

#include <cstddef>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"

uint16_t listingCutOff = 0;

namespace {

constexpr uint8_t FOLDER_MARK = ':';
constexpr int CREATOR_FIELD = 4;
// Data offsets of the ItemRecord's answer fields.
constexpr int ITEM_SIZE = offsetof(ItemRecord, size);
constexpr int ITEM_FILE_TYPE = offsetof(ItemRecord, fileType);  // the creator follows
constexpr int ITEM_DATE = offsetof(ItemRecord, date);
constexpr int ITEM_TIME = offsetof(ItemRecord, time);

// --- Building requests ------------------------------------------------------

// A request with no data.
int plainRequest(uint8_t type) {
  setRequest(type, 0);
  return exchange();
}

// A request whose data is the one byte value.
int byteRequest(uint8_t type, uint8_t value) {
  setRequest(type, 1);
  requestFrame.data[0] = value;
  return exchange();
}

}  // namespace

char itemTypeOverride[5] = "";
char itemCreatorOverride[5] = "";

namespace {

void putWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value & 0xFF);
}

// Type byte and the 19-byte head cleared, the file type and creator of
// creatorIndex (for None those of typeAndCreator, 8 bytes, when given,
// else zeros), the date and time, and the name (cut to fit the frame);
// the length follows the name.
void buildItemRequest(uint8_t type, const char* name, uint16_t date, uint16_t time,
                      const uint8_t* typeAndCreator = nullptr) {
  ItemRecord item;
  std::memset(&item, 0, ITEM_HEADER);
  uint16_t index = settings.creatorIndex;
  if (itemTypeOverride[0] != '\0') {
    std::memcpy(item.fileType, itemTypeOverride, CREATOR_FIELD);
    std::memcpy(item.creator, itemCreatorOverride, CREATOR_FIELD);
  } else if (index != 0 && index < CREATOR_COUNT) {
    std::memcpy(item.fileType, creatorTable[index].fileType, CREATOR_FIELD);
    std::memcpy(item.creator, creatorTable[index].creator, CREATOR_FIELD);
  } else if (typeAndCreator != nullptr) {
    std::memcpy(item.fileType, typeAndCreator, CREATOR_FIELD);
    std::memcpy(item.creator, typeAndCreator + CREATOR_FIELD, CREATOR_FIELD);
  }
  putWord(item.date, date);
  putWord(item.time, time);
  size_t length = std::strlen(name);
  if (length > ITEM_NAME_MAX) length = ITEM_NAME_MAX;
  std::memcpy(item.name, name, length);
  setRequest(type, static_cast<uint16_t>(ITEM_HEADER + length));
  std::memcpy(requestFrame.data, &item, ITEM_HEADER + length);
}

// --- Reading answers ---------------------------------------------------------

int isStatusAnswer() { return answerFrame.type == STATUS_ANSWER; }

// The answer's data length, never beyond what answerFrame holds (a frame
// that announced more was not received).
int dataLength() {
  uint16_t n = answerLength();
  return n < ANSWER_DATA_MAX ? n : ANSWER_DATA_MAX;
}

// Data byte 0 as the status of the request; an answer without it is a
// refusal.
int statusOk() { return dataLength() > 0 && answerFrame.data[0] == 0; }

// The data byte at offset, 0 beyond the answer's data.
uint8_t answerByte(int offset) { return offset < dataLength() ? answerFrame.data[offset] : 0; }

uint16_t answerWord(int offset) {
  return static_cast<uint16_t>(answerByte(offset) << 8 | answerByte(offset + 1));
}

// Entries the listing under way has named.
int listingEntries = 0;

// An entry request: 00h with the sub-function. 1 when the answer names an
// entry; 0 with resultCode 0 when it carries none, 9 for a status answer
// or an entry past LISTING_ENTRY_LIMIT (listingCutOff).
int entryRequest(uint8_t subFunction) {
  if (subFunction != SELECT_NEXT_ENTRY) {
    listingEntries = 0;
    listingCutOff = 0;
  }
  if (!byteRequest(REQUEST_SELECT, subFunction)) return 0;
  if (isStatusAnswer()) {
    resultCode = ERR_BLOCK_TRANSFER;
    return 0;
  }
  if (answerItemNameLength() == 0) return 0;
  if (++listingEntries > LISTING_ENTRY_LIMIT) {
    listingCutOff = 1;
    resultCode = ERR_BLOCK_TRANSFER;
    return 0;
  }
  return 1;
}

// Steps on with nextMacEntry until the last answer is a folder whose name
// fits MAC_NAME_BYTES (a cut name would name another folder); then its
// name into name. 0 when the entries ran out or a request failed.
int folderFromHere(char* name) {
  while (answerItemNameLength() > MAC_NAME_BYTES || !answerFolderName(name)) {
    if (!nextMacEntry()) return 0;
  }
  return 1;
}

}  // namespace

void takeCurrentFolder() {
  macFreeBytes = static_cast<uint32_t>(answerWord(0)) * 1024;
  int end = 2;
  while (end < dataLength() && answerFrame.data[end] != '\0') ++end;
  // A path longer than macPath keeps its end, which names the folder on
  // the path row; macPathCut says that it is no whole path.
  int length = end - 2;
  macPathCut = length > PATH_BYTES - 1;
  if (macPathCut) length = PATH_BYTES - 1;
  std::memcpy(macPath, answerFrame.data + end - length, static_cast<size_t>(length));
  macPath[length] = '\0';
}

int answerFolderName(char* name) {
  if (answerItemLastChar() != FOLDER_MARK) return 0;
  int length = answerItemNameLength() - 1;  // without the ":"
  answerItemName(name, length + 1 < MAC_NAME_BYTES ? length + 1 : MAC_NAME_BYTES);
  return 1;
}

uint32_t answerItemSize() {
  return static_cast<uint32_t>(answerWord(ITEM_SIZE)) << 16 | answerWord(ITEM_SIZE + 2);
}

void answerItemTypeAndCreator(uint8_t* typeAndCreator) {
  for (int i = 0; i < 2 * CREATOR_FIELD; ++i) typeAndCreator[i] = answerByte(ITEM_FILE_TYPE + i);
}

uint16_t answerItemDate() { return answerWord(ITEM_DATE); }

uint16_t answerItemTime() { return answerWord(ITEM_TIME); }

int answerItemNameLength() {
  int n = dataLength();
  return n > ITEM_HEADER ? n - ITEM_HEADER : 0;
}

uint8_t answerItemLastChar() {
  int length = answerItemNameLength();
  return length > 0 ? answerFrame.data[ITEM_HEADER + length - 1] : 0;
}

void answerItemName(char* name, int size) {
  int length = answerItemNameLength();
  if (length > size - 1) length = size - 1;
  std::memcpy(name, answerFrame.data + ITEM_HEADER, static_cast<size_t>(length));
  name[length] = '\0';
}

int queryCurrentFolder() {
  resultCode = RESULT_OK;
  macFreeBytes = 0;
  macPath[0] = '\0';
  macPathCut = 0;
  if (!plainRequest(REQUEST_CURRENT_FOLDER)) return 0;
  if (isStatusAnswer()) {
    resultCode = ERR_BLOCK_TRANSFER;
    return 0;
  }
  takeCurrentFolder();
  return 1;
}

int selectMacName(const char* name, uint16_t date, uint16_t time) {
  return selectMacNameTyped(name, date, time, nullptr);
}

int selectMacNameTyped(const char* name, uint16_t date, uint16_t time,
                       const uint8_t* typeAndCreator) {
  resultCode = RESULT_OK;
  // A name the frame cannot hold whole is not sent cut: the cut one would
  // name another item, which a delete or an open would then act on.
  if (std::strlen(name) > ITEM_NAME_MAX) {
    resultCode = ERR_TOO_LONG;
    return 0;
  }
  buildItemRequest(REQUEST_SELECT, name, date, time, typeAndCreator);
  requestFrame.data[0] = SELECT_NAME;
  if (!exchange()) return 0;
  if (isStatusAnswer()) {
    resultCode = ERR_BLOCK_TRANSFER;
    return 0;
  }
  return 1;
}

int macNameExists() { return answerLength() != ITEM_HEADER; }

int firstMacEntry() {
  if (!queryCurrentFolder()) return 0;
  return entryRequest(SELECT_FIRST_ENTRY);
}

int nextMacEntry() { return entryRequest(SELECT_NEXT_ENTRY); }

int firstMacFolder(char* name) {
  name[0] = '\0';
  if (!queryCurrentFolder()) return 0;
  if (!entryRequest(SELECT_FIRST_FOLDER)) return 0;
  return folderFromHere(name);
}

int nextMacFolder(char* name) {
  name[0] = '\0';
  if (!nextMacEntry()) return 0;
  return folderFromHere(name);
}

namespace {

// A folder entered by its name alone gets the path macPath, the name and
// ":", which the partner (and macPath) hold up to 255 characters. A path
// with colons is the caller's to check.
int folderPathFits(const char* path) {
  if (std::strchr(path, ':') != nullptr) return 1;
  return !macPathCut && std::strlen(macPath) + std::strlen(path) + 1 <= PATH_BYTES - 1;
}

}  // namespace

int changeMacFolder(const char* path) {
  if (!queryCurrentFolder()) return 0;
  if (path[0] == '\0') return 1;
  if (std::strcmp(path, ":") == 0) {
    if (!plainRequest(REQUEST_VOLUME_LEVEL)) return 0;
    if (isStatusAnswer()) return 1;
    resultCode = ERR_VOLUME_LEVEL;
    return 0;
  }
  if (!folderPathFits(path)) {
    resultCode = ERR_TOO_LONG;
    return 0;
  }
  if (!selectMacName(path, 0, 0)) return 0;
  if (!macNameExists()) {
    resultCode = ERR_NO_DIRECTORY;
    return 0;
  }
  if (!plainRequest(REQUEST_ENTER_FOLDER)) return 0;
  if (!isStatusAnswer()) {
    resultCode = ERR_NO_DIRECTORY;
    return 0;
  }
  return queryCurrentFolder();
}

int makeMacFolder(const char* name) {
  if (!queryCurrentFolder()) return 0;
  if (!selectMacName(name, 0, 0)) return 0;
  if (macNameExists()) {
    resultCode = ERR_DIRECTORY_EXISTS;
    return 0;
  }
  if (!plainRequest(REQUEST_MAKE_FOLDER)) return 0;
  return isStatusAnswer() && statusOk();
}

int dateMacFolder(const char* name, uint16_t date, uint16_t time) {
  return selectMacName(name, date, time) && plainRequest(REQUEST_MAKE_FOLDER);
}

int renameMacItem(const char* oldName, const char* newName) {
  uint16_t date = 0, time = 0;
  if (macEntries && barIndex >= 0 && barIndex < paneCount[MAC_PANE]) {
    date = macEntries[barIndex].date;
    time = macEntries[barIndex].time;
  }
  // A failed select would leave the partner's previous selection named:
  // the rename then stops, with the select's code.
  if (!selectMacName(oldName, date, time)) return 0;
  return renameSelectedMacItem(newName);
}

int renameSelectedMacItem(const char* newName) {
  buildItemRequest(REQUEST_RENAME, newName, 0, 0);
  if (!exchange()) return 0;
  if (!statusOk()) {
    resultCode = ERR_RENAME;
    return 0;
  }
  return 1;
}

int deleteMacItem() {
  resultCode = RESULT_OK;
  if (!plainRequest(REQUEST_DELETE)) return 0;
  if (!statusOk()) {
    resultCode = ERR_READ_ONLY;
    return 0;
  }
  return 1;
}

int openMacFile(uint8_t mode) {
  resultCode = RESULT_OK;
  if (!byteRequest(REQUEST_OPEN, mode)) return 0;
  if (!statusOk()) {
    resultCode = ERR_FILE_CREATE;
    return 0;
  }
  return 1;
}

int closeMacFile() {
  if (!plainRequest(REQUEST_CLOSE)) return 0;
  if (!statusOk()) {
    resultCode = ERR_FILE_CLOSE;
    return 0;
  }
  return 1;
}

int readMacBlock() {
  if (!plainRequest(REQUEST_READ_BLOCK)) return 0;
  return !isStatusAnswer();
}
