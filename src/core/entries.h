// The entry records of the two panes: one per PC directory entry and one per
// Macintosh item, with the same 12-byte head.
#pragma once
#include <cstdint>

constexpr int MAX_ENTRIES = 512;          // entries per pane
constexpr uint8_t ATTR_DIRECTORY = 0x10;  // a PC entry is a directory when attr equals it
constexpr uint8_t KIND_VOLUME = '!';      // MacEntry kinds; any other is a file
constexpr uint8_t KIND_FOLDER = ':';

#pragma pack(push, 1)
struct PcEntry {
  uint16_t tagged;  // 0 not tagged, 1 tagged; 0 when loaded
  uint32_t size;    // bytes, as DOS reports it
  uint8_t attr;     // DOS attribute byte
  uint8_t unused1;
  uint16_t time;  // packed DOS time
  uint16_t date;  // packed DOS date
  char name[13];  // DOS 8.3 name, NUL-terminated
  uint8_t unused2;
};

struct MacEntry {
  uint16_t tagged;
  uint32_t size;  // bytes as the partner reports it; 0 for synthetic entries
  uint8_t kind;   // '!' volume (and the volume-level entry), ':' folder, else file
  uint8_t unused1;
  uint16_t time;
  uint16_t date;
  char name[64];  // at most 63 characters; folder and volume names end with ':'
};
#pragma pack(pop)

static_assert(sizeof(PcEntry) == 26);
static_assert(sizeof(MacEntry) == 76);
