// The one open file of the partner and the byte streams over it.
//
// Reading gives the data fork, or (MacBinary) the whole file as one
// MacBinary II stream built from the data fork and the AppleDouble sidecar,
// or (conversion) the data fork in code page 437. Writing goes to a hidden
// temporary file in the target's folder and replaces the target only when
// the file is closed complete, so a failed or abandoned transfer leaves the
// old file (or nothing) behind, never a partial one. A MacBinary stream
// being written is split as it arrives: the header is checked first (a bad
// one fails the block that completes it), then the data fork goes to the
// file and the resource fork to its sidecar.
#ifndef PARTNER_MACFILE_H
#define PARTNER_MACFILE_H

#include <cstdint>

#include "partner/volumes.h"

// How a file travels, from the open request's mode byte.
struct StreamMode {
  int writing;    // 1 write (mode 1), 0 read (mode 3)
  int macBinary;  // plus 4
  int convert;    // plus 8 (ignored together with plus 4)
};

// What a select said about a file it names: used when the file is created.
struct SelectInfo {
  uint8_t type[4];
  uint8_t creator[4];
  uint16_t date;
  uint16_t time;
};

// Opens the item (which must be an existing file for reading; an existing
// file or ITEM_NONE for writing). Any file still open is abandoned first.
// Returns 0 with partnerStatus set.
int openMacFile(const Item* item, const StreamMode* mode, const SelectInfo* info);

// Next bytes of the file being read, up to max (a full block unless the end
// is reached). *n = 0 at the end, and the file is then closed. Returns 0
// with partnerStatus set when no file is open for reading or the file
// cannot deliver the bytes it promised.
int readMacBlock(uint8_t* out, int max, int* n);

// Stores n bytes of the stream being written. Returns 0 with partnerStatus
// set; after a failure the file stays open but takes nothing more.
int writeMacBlock(const uint8_t* bytes, int n);

// Closes the open file; a file being written then replaces its target.
// Returns 0 with partnerStatus set (MAC_NOT_OPEN when none is open; the
// first error of a failed write; MAC_END_OF_FILE for a MacBinary stream that
// ended early), and then nothing was stored.
int closeMacFile();

// Abandons the open file: a file being written is discarded.
void abandonMacFile();

// 1 when the open file is the given item (a new file being written
// included); macFileOnVolume: 1 while a file of the volume with that host
// name is open.
int macFileIs(const HostPath* parent, const char* hostName);
int macFileOnVolume(const char* volumeHostName);

#endif
