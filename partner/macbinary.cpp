#include "partner/macbinary.h"

#include <cstring>

#include "partner/status.h"

namespace {

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, v >> 16);
  put16(p + 2, v & 0xFFFF);
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t get32(const uint8_t* p) { return (static_cast<uint32_t>(get16(p)) << 16) | get16(p + 2); }

bool allZero(const uint8_t* p, int n) {
  for (int i = 0; i < n; i++) {
    if (p[i]) return false;
  }
  return true;
}

// Finder flags cleared on arrival: bit 0 (on the desk) and bit 8 (inited),
// which only make sense on the sending machine. The MacBinary II text also
// names bits 1, 9 and 10, but the Finder since uses them for the colour,
// the letter and the custom icon, and Apple's note on Finder flags asks
// downloaders to clear only bits 0 and 8.
const uint16_t LOCAL_FINDER_FLAGS = 0x0001 | 0x0100;

}  // namespace

uint16_t macBinaryCrc(const uint8_t* bytes, int n) {
  uint16_t crc = 0;
  for (int i = 0; i < n; i++) {
    crc ^= static_cast<uint16_t>(bytes[i] << 8);
    for (int b = 0; b < 8; b++) {
      crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

uint64_t macBinaryPadded(uint64_t n) { return (n + 127) / 128 * 128; }

uint64_t macBinaryStreamLength(uint32_t dataLength, uint32_t resourceLength) {
  return MACBINARY_HEADER + macBinaryPadded(dataLength) + macBinaryPadded(resourceLength);
}

void encodeMacBinaryHeader(const MacFileInfo* info, uint8_t header[MACBINARY_HEADER]) {
  memset(header, 0, MACBINARY_HEADER);
  const int nameLength = info->nameLength > 63 ? 63 : info->nameLength;
  header[1] = static_cast<uint8_t>(nameLength);
  memcpy(header + 2, info->name, nameLength);
  memcpy(header + 65, info->finderInfo, 8);       // type, creator
  header[73] = info->finderInfo[8];               // Finder flags, high byte
  memcpy(header + 75, info->finderInfo + 10, 6);  // location, folder
  header[81] = info->locked ? 1 : 0;
  put32(header + 83, info->dataLength);
  put32(header + 87, info->resourceLength);
  put32(header + 91, info->created);
  put32(header + 95, info->modified);
  header[101] = info->finderInfo[9];  // Finder flags, low byte
  header[122] = 129;                  // written for MacBinary II
  header[123] = 129;                  // readable by MacBinary II
  put16(header + 124, macBinaryCrc(header, 124));
}

int decodeMacBinaryHeader(const uint8_t header[MACBINARY_HEADER], MacFileInfo* info) {
  if (header[0] != 0 || header[74] != 0 || header[82] != 0) return failWith(MAC_PARAMETER);
  if (header[1] < 1 || header[1] > 63) return failWith(MAC_PARAMETER);
  const bool version2 = get16(header + 124) == macBinaryCrc(header, 124);
  if (!version2 && !allZero(header + 99, 27)) return failWith(MAC_PARAMETER);
  const uint32_t dataLength = get32(header + 83), resourceLength = get32(header + 87);
  if (dataLength >= 0x80000000u || resourceLength >= 0x80000000u) return failWith(MAC_PARAMETER);
  memset(info, 0, sizeof *info);
  info->nameLength = header[1];
  memcpy(info->name, header + 2, info->nameLength);
  memcpy(info->finderInfo, header + 65, 8);
  uint16_t flags = static_cast<uint16_t>((header[73] << 8) | (version2 ? header[101] : 0));
  flags &= static_cast<uint16_t>(~LOCAL_FINDER_FLAGS);
  info->finderInfo[8] = static_cast<uint8_t>(flags >> 8);
  info->finderInfo[9] = static_cast<uint8_t>(flags);
  memcpy(info->finderInfo + 10, header + 75, 6);
  info->locked = header[81] & 1;
  info->dataLength = dataLength;
  info->resourceLength = resourceLength;
  info->created = get32(header + 91);
  info->modified = get32(header + 95);
  info->commentLength = version2 ? get16(header + 99) : 0;
  info->secondaryHeaderLength = version2 ? get16(header + 120) : 0;
  return 1;
}
