// AppleDouble version 2 sidecars: the "._name" file beside a host file that
// holds its Finder information and resource fork, as macOS writes them on
// volumes without forks.
//
// Written layout (as macOS writes it): magic 00051607h, version 00020000h,
// the filler "Mac OS X" padded with blanks to 16 bytes, two entries, Finder
// information (entry 9) at offset 50 with 32 bytes, then the resource fork
// (entry 2) from offset 82. On reading, any entry order and count is
// accepted; a Finder information entry longer than 32 bytes (macOS puts its
// extended attributes there) is read for its first 32 bytes.
#ifndef PARTNER_APPLEDOUBLE_H
#define PARTNER_APPLEDOUBLE_H

#include <cstddef>
#include <cstdint>

const int APPLEDOUBLE_HEADER = 82;
const int FINDER_INFO_SIZE = 32;

struct AppleDouble {
  uint8_t finderInfo[FINDER_INFO_SIZE];  // zero when the sidecar has none
  uint64_t resourceOffset;               // within the sidecar
  uint32_t resourceLength;               // 0 when there is no resource fork
};

// Reads the sidecar's header from the first n bytes of a sidecar whose whole
// size is fileSize. Returns 0 with MAC_PARAMETER for a file that is not an
// AppleDouble (wrong magic or version, entries beyond the file); *out is
// then all zero.
int parseAppleDouble(const uint8_t* bytes, size_t n, uint64_t fileSize, AppleDouble* out);

// Builds the 82-byte header of a sidecar with the given Finder information
// and a resource fork of resourceLength bytes that follows it.
void buildAppleDouble(const uint8_t finderInfo[FINDER_INFO_SIZE], uint32_t resourceLength,
                      uint8_t header[APPLEDOUBLE_HEADER]);

// Reads the sidecar "._hostName" in the folder dirFd. A missing or malformed
// sidecar gives an all-zero record and still returns 1; 0 only when the
// folder cannot be read (partnerStatus from errno).
int readSidecar(int dirFd, const char* hostName, AppleDouble* out);

// Name of the sidecar of a host name: "._" + hostName. Returns 0 when it does
// not fit cap.
int sidecarName(const char* hostName, char* out, int cap);

#endif
