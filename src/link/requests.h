// The catalogue of requests to the Macintosh partner: each names an item,
// opens, reads, closes, deletes, renames or enters it, or lists the
// current folder, as one exchange of request and answer frames.
//
// Every operation returns 1 on success and 0 on failure, leaving the reason
// in resultCode: the code listed with it, or 8 / 20 from the exchange
// itself. The partner keeps the current folder, the item the last select
// named and one open file between requests; 01h, 05h, 09h, 0Bh and 0Dh act
// on the selected item, 02h and 03h on the open file. Nothing here shows a
// message.
#pragma once
#include <cstdint>

#include "link/packet.h"

// Request codes.
constexpr uint8_t REQUEST_SELECT = 0x00;  // sub-functions below
constexpr uint8_t REQUEST_OPEN = 0x01;
constexpr uint8_t REQUEST_CLOSE = 0x02;
constexpr uint8_t REQUEST_READ_BLOCK = 0x03;
constexpr uint8_t REQUEST_WRITE_BLOCK = 0x04;
constexpr uint8_t REQUEST_DELETE = 0x05;
constexpr uint8_t REQUEST_CURRENT_FOLDER = 0x08;
constexpr uint8_t REQUEST_ENTER_FOLDER = 0x09;
constexpr uint8_t REQUEST_VOLUME_LEVEL = 0x0A;
constexpr uint8_t REQUEST_MAKE_FOLDER = 0x0B;
constexpr uint8_t REQUEST_RENAME = 0x0D;

// Sub-functions of REQUEST_SELECT (data byte 0).
constexpr uint8_t SELECT_NAME = 0;
constexpr uint8_t SELECT_FIRST_ENTRY = 1;
constexpr uint8_t SELECT_NEXT_ENTRY = 2;
constexpr uint8_t SELECT_FIRST_FOLDER = 3;

// The partner's plain status answer.
constexpr uint8_t STATUS_ANSWER = 0x12;

// openMacFile modes: write or read, plus one of the stream forms.
constexpr uint8_t MAC_OPEN_WRITE = 1;  // create or replace, then write
constexpr uint8_t MAC_OPEN_READ = 3;
constexpr uint8_t MAC_OPEN_MACBINARY = 4;  // the whole file as a MacBinary stream
constexpr uint8_t MAC_OPEN_INTL = 8;       // the partner converts the characters

// ItemRecord: the data of the select, rename and entry frames, both ways.
// Numbers are big-endian. The name follows the 19-byte head, without a
// terminator; a folder's or volume's name ends with ":".
constexpr int ITEM_HEADER = 19;
constexpr int ITEM_NAME_MAX = REQUEST_DATA_MAX - ITEM_HEADER;
constexpr int MAC_NAME_BYTES = 64;  // a name as kept here: 63 characters and NUL

#pragma pack(push, 1)
struct ItemRecord {
  uint8_t subFunction;  // request: 0 for select; answer: not used
  uint8_t zero1;
  uint8_t size[4];      // answer: the item's size in bytes
  uint8_t fileType[4];  // request: 4 characters or zeros
  uint8_t creator[4];   // request: 4 characters or zeros
  uint8_t date[2];      // packed DOS date, or 0
  uint8_t time[2];      // packed DOS time, or 0
  uint8_t zero2;
  uint8_t name[ITEM_NAME_MAX];
};
#pragma pack(pop)
static_assert(sizeof(ItemRecord) - ITEM_NAME_MAX == ITEM_HEADER);

// The fields of the ItemRecord in answerFrame (0 where the answer is too
// short to hold them). The name is what follows the 19-byte head: its
// length (0 for an answer that names no item), its last character (the
// kind mark ":" of a folder or volume; 0 without a name), and the name
// itself, NUL-terminated and cut to fit size bytes.
uint32_t answerItemSize();
// The file type and creator (8 bytes) at offsets 6-13 of the answer's
// record: what the partner tells of the item (zeros when it tells nothing).
void answerItemTypeAndCreator(uint8_t* typeAndCreator);
uint16_t answerItemDate();
uint16_t answerItemTime();
int answerItemNameLength();
uint8_t answerItemLastChar();
void answerItemName(char* name, int size);

// Decoding answerFrame. takeCurrentFolder: macFreeBytes and macPath from a
// current-folder answer (missing bytes count as 0; the path ends at a NUL;
// one longer than macPath holds keeps its last 255 characters, and
// macPathCut says so). answerFolderName: 1 when the answer is an
// entry whose name ends with ":", with that name without the ":" in name
// (MAC_NAME_BYTES, cut to fit); 0 otherwise, name untouched.
void takeCurrentFolder();
int answerFolderName(char* name);

// 08h. resultCode 0, macFreeBytes 0 and macPath empty, then the request:
// macFreeBytes = the answer's kilobytes x 1024, macPath = the path it
// carries (ended early by a NUL; too long, its end and macPathCut set).
// Answer 12h: 9.
int queryCurrentFolder();

// A file type and creator (4 bytes each, no NUL needed) that the select and
// rename requests carry in place of creatorTable's when the type is not
// empty: for a caller that names them itself.
extern char itemTypeOverride[5];
extern char itemCreatorOverride[5];

// 00h sub 0: names the item for the requests that follow, giving it the
// date and time (packed DOS words, or 0) and, when creatorIndex is set, the
// file type and creator of creatorTable. The answer stays in answerFrame:
// the item's record, or 19 bytes when there is none. Answer 12h: 9. A name
// longer than ITEM_NAME_MAX is not sent: 27.
int selectMacName(const char* name, uint16_t date, uint16_t time);
// selectMacName giving the item the file type and creator of
// typeAndCreator (8 bytes) while creatorIndex is None (null: zeros).
int selectMacNameTyped(const char* name, uint16_t date, uint16_t time,
                       const uint8_t* typeAndCreator);
// 1 when the last answer carries a name (its data length is not 19).
int macNameExists();

// A listing is held to LISTING_ENTRY_LIMIT entries, as many as a folder of
// the Macintosh can hold: a partner whose listing never ends cannot keep
// the PC listing for ever. listingCutOff is 1 once a listing went past it.
constexpr int LISTING_ENTRY_LIMIT = 32767;
extern uint16_t listingCutOff;

// queryCurrentFolder, then 00h sub 1: the first entry of the current
// folder into answerFrame. 0 with resultCode 0 when there is none.
// Answer 12h: 9.
int firstMacEntry();
// 00h sub 2: the next entry, as firstMacEntry. An entry past the
// LISTING_ENTRY_LIMIT-th of a listing fails it: resultCode 9, listingCutOff 1.
int nextMacEntry();
// For the tree: queryCurrentFolder, 00h sub 3 and then nextMacEntry until
// an entry is a folder whose name without the final ":" fits name
// (MAC_NAME_BYTES; a longer one is passed over). 0 when there is no folder (resultCode 0)
// or a request failed.
int firstMacFolder(char* name);
// The next entry that is a folder, as firstMacFolder; name is emptied first.
int nextMacFolder(char* name);

// Moves the partner's current folder: "" only refreshes macPath, ":" goes
// to volume level (failure: 13), anything else ("::" is the parent) is
// selected and entered (unknown or refused: 14), after which macPath is
// refreshed. A single name whose folder path would not fit macPath (or
// any name below a path already cut) is refused with 27, nothing sent
// after the 08h. Starts with queryCurrentFolder.
int changeMacFolder(const char* path);
// Creates a folder of that name in the current folder. An existing item of
// that name: 15; the partner refusing: 0 with resultCode 0.
int makeMacFolder(const char* name);
// Selects the existing folder name with the date and time (packed DOS
// words) and asks for it to be made: a partner that dates folders gives it
// that date and answers that it exists. 1 when both exchanges went through,
// whatever the answer.
int dateMacFolder(const char* name, uint16_t date, uint16_t time);
// Selects oldName with the date and time of the Macintosh entry under the
// bar, then renames it to newName, carrying the file type and creator of
// creatorIndex. A failed select stops it before the rename is sent (its
// code: 9, 8, 20 or 14). Refused: 18.
int renameMacItem(const char* oldName, const char* newName);
// 0Dh alone: renames the item the last select named. Refused: 18.
int renameSelectedMacItem(const char* newName);
// Deletes the selected item (ejects a selected volume). Refused: 7.
int deleteMacItem();

// Opens the selected file with a mode built from the MAC_OPEN_ values.
// Refused: 5.
int openMacFile(uint8_t mode);
// Closes the open file. Refused: 12.
int closeMacFile();
// 03h: the next block of the open file is the data of answerFrame (0 bytes
// at its end). Answer 12h: 0, resultCode left as it is.
int readMacBlock();
