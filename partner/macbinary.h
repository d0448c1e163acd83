// MacBinary II: one byte stream holding a Macintosh file's name, Finder
// information, dates and both forks.
//
// The stream is a 128-byte header, the data fork padded with zeros to a
// multiple of 128 bytes, then the resource fork padded the same way. The
// header carries a CRC (CCITT polynomial 1021h, initial value 0, over bytes
// 0-123) in bytes 124-125. Headers of MacBinary I (no CRC, bytes 99-125
// zero) are accepted when decoding; MacBinary II headers are written.
#ifndef PARTNER_MACBINARY_H
#define PARTNER_MACBINARY_H

#include <cstdint>

const int MACBINARY_HEADER = 128;

struct MacFileInfo {
  uint8_t name[64];  // Macintosh name, 1-63 bytes
  int nameLength;
  uint8_t finderInfo[16];  // type, creator, flags, location, folder (FInfo)
  uint8_t locked;          // the "protected" bit
  uint32_t dataLength;
  uint32_t resourceLength;
  uint32_t created;  // Macintosh seconds
  uint32_t modified;
  uint16_t commentLength;          // Get Info comment that follows the resource fork
  uint16_t secondaryHeaderLength;  // extra header before the data fork
};

// CRC of MacBinary II (CRC-16/XMODEM) over n bytes.
uint16_t macBinaryCrc(const uint8_t* bytes, int n);

// n rounded up to a multiple of 128.
uint64_t macBinaryPadded(uint64_t n);

// Builds a MacBinary II header from info (name cut to 63 bytes).
void encodeMacBinaryHeader(const MacFileInfo* info, uint8_t header[MACBINARY_HEADER]);

// Reads a header into info. Returns 0 with partnerStatus MAC_PARAMETER when
// it is not a MacBinary I or II header: a version byte or a zero byte that
// is not zero, a name length outside 1-63, a fork length of 2^31 or more, or
// (for MacBinary II) a wrong CRC. The Finder flags that only make sense on
// the sending machine (on the desk, inited) are cleared.
int decodeMacBinaryHeader(const uint8_t header[MACBINARY_HEADER], MacFileInfo* info);

// Total stream length of a file: header plus both padded forks.
uint64_t macBinaryStreamLength(uint32_t dataLength, uint32_t resourceLength);

#endif
