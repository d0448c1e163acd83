// What zt tells of a Macintosh item: its MacBinary header (type, creator,
// the lengths of both forks, the name it carries), read through the link,
// and its listing line, plain, long (-l) or as JSON (--json) for scripts.
#pragma once
#include <cstdint>

#include "core/entries.h"

constexpr int ZT_MACBINARY_HEAD = 128;

struct ZtItemHead {
  char type[5], creator[5];  // NUL-terminated; control bytes shown as "."
  uint32_t dataLength, resourceLength;
  char name[64];  // the name the header carries (Macintosh Roman), "" if none
  int complete;   // the whole header arrived
};

// Reads the MacBinary header of the file name of the current folder (open
// as a stream, one block, close); selected: the file is the partner's
// selection already, so no select is sent. 1; 0 with resultCode.
int readItemHead(const char* name, int selected, ZtItemHead* head);
// Decodes a MacBinary header held in memory (128 bytes).
void decodeItemHead(const uint8_t* bytes, int length, ZtItemHead* head);
// Prints the entry's line on standard output: its name; with -l its kind,
// type, creator, fork sizes, date and time ("-" for an impossible date);
// with --json one object. head: the file's header, or nullptr.
void printListing(const MacEntry& e, const ZtItemHead* head);
