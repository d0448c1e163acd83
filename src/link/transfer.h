// Transfer files: one byte-stream interface over the file a copy reads and
// the file it writes, on either side. A PC file is buffered in
// transferBuffer (32,768 bytes) and moved with DOS reads and writes; the
// Macintosh file is buffered in one 512-byte block and moved with the
// read-block (03h) and write-block (04h) requests. A file is named by a
// handle: its DOS handle on the PC, MAC_HANDLE for the Macintosh file. At
// most one of each is open at a time.
//
// Every failure sets transferError and leaves its reason in resultCode: 5
// the open or create failed, 2 the PC disk filled up, 10 / 11 a PC read /
// write failed, 9 a read block longer than 512 bytes or a Macintosh file
// whose length differs from the one announced (macTransfer.sizeFault), 11 the partner
// refused a block, 12 it refused the close, 8 / 20 the link (Esc), or the
// code of a refused target check (3, 4, 20, 24). Nothing here draws: the
// overwrite question goes through copyHooks (link/copyhooks.h).
#pragma once
#include <cstdint>

#include "link/requests.h"

constexpr uint16_t MAC_HANDLE = 0;
constexpr int MAC_BLOCK_BYTES = 512;

constexpr int TRANSFER_READ = 0;
constexpr int TRANSFER_WRITE = 1;

// transferError values.
constexpr uint16_t TRANSFER_OK = 0;
constexpr uint16_t TRANSFER_FAILED = 1;
constexpr uint16_t TRANSFER_DECLINED = 2;  // the operator declined an overwrite

// Macintosh stream modes (macMode).
constexpr uint16_t MAC_CLOSED = 0;
constexpr uint16_t MAC_WRITING = 1;
constexpr uint16_t MAC_READING = 3;

extern uint16_t transferError;
extern uint16_t sourceAtEnd;          // a refill of the file read found no more data
extern uint16_t isMacBinaryTransfer;  // the Macintosh file travels as MacBinary

// The Macintosh file being read is held to the length its partner
// announced: the size in the select's item record, or for a MacBinary
// stream the header's lengths (from the first block): 128 bytes of header,
// then the secondary header, the data fork, the resource fork and the
// comment, each padded to a multiple of 128. A block that goes past it
// ends the read at once, and so does a last block (short or empty) that
// leaves it short; both fail with resultCode 9 and macTransfer.sizeFault.
constexpr uint16_t MAC_SIZE_OK = 0;
constexpr uint16_t MAC_SIZE_SHORT = 1;      // the file ended before its length
constexpr uint16_t MAC_SIZE_LONG = 2;       // the file went on past it
constexpr uint16_t MAC_SIZE_NO_HEADER = 3;  // a MacBinary stream without a valid header

// How a copy onto an existing Macintosh file stands (macTransfer.replacement).
constexpr int REPLACING_NOTHING = 0;  // a new target, written under its own name
constexpr int WRITING_TEMPORARY = 1;  // the old file stands; the new one is the temporary
constexpr int OLD_FILE_DELETED = 2;   // the temporary is the only copy: never deleted

// PC stream: next byte in transferBuffer; bytes the last read gave (reading)
// or the capacity (writing); 1 while a PC file is open for writing.
extern uint16_t pcIndex;
extern uint16_t pcCount;
extern uint16_t pcWriting;
// Macintosh stream: the block, next byte in it, bytes of the last block
// received (reading) or the capacity (writing), the mode, and 1 while the
// answer to a sent block has not been collected.
extern uint8_t macBlock[MAC_BLOCK_BYTES];
extern uint16_t macIndex;
extern uint16_t macCount;
extern uint16_t macMode;
extern uint16_t statusPending;

// The Macintosh side's transfer state beyond the stream fields above.
struct MacTransfer {
  uint16_t sizeFault;       // MAC_SIZE_*: why a read broke its length
  uint64_t announcedBytes;  // the length the read is held to
  uint64_t receivedBytes;   // bytes of the file received so far
  // Set when a request of the stream failed on the line itself: the close
  // then sends nothing more.
  int lineFailed;
  int replacement;                     // REPLACING_NOTHING, WRITING_TEMPORARY, OLD_FILE_DELETED
  char targetName[ITEM_NAME_MAX + 1];  // the target as the caller named it
  char tempName[ITEM_NAME_MAX + 1];    // the temporary, in the target's folder
  char finalName[ITEM_NAME_MAX + 1];   // the old file's own name, as the partner spells it
  uint16_t date, time;                 // the source's stamp, given to the renamed temporary
  // Set by a caller that reads its copies back: called once a copy onto an
  // existing Macintosh file is whole and closed under its temporary name,
  // before the old file is deleted, with the temporary's name. 0 keeps the
  // old file and fails the copy (resultCode as the check left it; the
  // temporary is then removed by removeMacTarget). nullptr: no check.
  int (*temporaryCheck)(const char* name);
};
extern MacTransfer macTransfer;

// Opens name for reading (mode TRANSFER_READ) or writing (TRANSFER_WRITE) on
// the PC (pcSide nonzero) or the Macintosh, with the source's packed DOS
// date and time. Reading primes the stream with the first buffer or block.
// Writing an existing target first runs checkExistingTarget; a PC target
// is written into a new hidden file beside it (dosCreateReplacement), a
// Macintosh file is selected with the date and time (and the creatorIndex
// type and creator) and opened as decideMacBinary says; an existing
// Macintosh file is not opened but a free hidden name beside it (with the
// old file's type and creator unless a Creator is set); a folder or
// volume of the name, or an old name of more than 31 characters, is
// refused (5). A Macintosh target is opened after its source: the
// decision reads the source's first bytes from transferBuffer. Returns the
// handle; on failure transferError is set (the file is then not open).
uint16_t openTransferFile(const char* name, int mode, int pcSide, uint16_t date, uint16_t time);
// The next byte of a file open for reading (refilling the buffer when it is
// used up), or -1 when there is none: the file has ended (sourceAtEnd) or
// the refill failed (transferError). Callers ask transferAtEnd before each
// byte; -1 then comes only from a refill that finds the end.
int getTransferByte(uint16_t handle);
// Appends a byte to a file open for writing, writing or sending the full
// buffer first. After a failure (transferError) the byte is dropped.
void putTransferByte(uint8_t byte, uint16_t handle);
// 1 when the file being read has no more bytes: the end was found, or the
// last buffer or block was short and is used up (no further read is made).
int transferAtEnd(uint16_t handle);
// Writes what is left, collects the partner's last answer and closes. A
// PC target takes the place of the file of its name only when all of it
// was written and closed; after any failure (transferError) it is deleted
// and an existing file of that name is left as it was.
// A Macintosh file being read is closed with 02h unless the partner ended
// it (an empty or failed read). After a link failure the Macintosh file is
// left to the partner (a delete of it abandons the write).
// A Macintosh target that existed is written under a hidden name in its
// folder (".ztmac-copy-N"); a clean close then deletes the old file (7
// when refused) and renames the new one to the old one's name (18).
void closeTransferFile(uint16_t handle);
// After a failed write to the Macintosh, deletes what the copy made: the
// hidden file of a replacement, else the new target of that name; never
// the file being replaced, nor a hidden file left as the only copy once
// the old file was deleted. 1 when something was deleted.
int removeMacTarget(const char* name);

// The checks against an existing target: with copyNewerOnly an older source
// date, or the same date and a source time not later, refuses (3; 4 when
// date and time are equal); with confirmOverwrite the operator's answer
// (copyHooks.overwriteAnswer) must be Y: Esc refuses with 20, another key
// with 24. 1 go on; 0 refused (transferError 1 for 3 and 4, 2 for 20, 24).
int checkExistingTarget(uint16_t sourceDate, uint16_t sourceTime, uint16_t targetDate,
                        uint16_t targetTime);
// Whether the Macintosh file of the copy travels as MacBinary: from the
// Macintosh pane (activePane 0) the transferMethod setting; from the PC pane
// 1 when the PC source (currentPcEntry's size, the first bytes in
// transferBuffer) is a MacBinary file: size >= 128 and (size - 1) / 128 =
// ceil(d / 128) + ceil(r / 128), d and r the 24-bit numbers at bytes 84-86
// and 88-90.
int decideMacBinary();
