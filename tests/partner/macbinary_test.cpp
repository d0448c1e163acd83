/*
 * Exercises the 128-byte MacBinary header in both directions, the CRC inside it and the padding of
 * the forks that follow it. A MacFileInfo is encoded into a byte array, the array is checked or
 * damaged, and decoding either fills a second MacFileInfo and returns 1 or refuses with 0. The CRC
 * covers bytes 0-123 and sits high byte first at 124, so a test that changes a covered byte has to
 * recompute it before decoding, unless the bad CRC is the point.
 */
#include "partner/macbinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "partner/status.h"

namespace {

// The two dates differ only in their last byte, so swapping them in the header would show. The
// name is counted, not terminated: 18 bytes are copied without the closing NUL.
MacFileInfo sampleInfo() {
  MacFileInfo info = {};
  const char name[] = "Annual Report/1988";
  info.nameLength = static_cast<int>(strlen(name));
  memcpy(info.name, name, info.nameLength);
  memcpy(info.finderInfo, "TEXTMACA", 8);
  info.finderInfo[8] = 0x20;  // flags high: hasBundle
  info.finderInfo[9] = 0x01;  // flags low
  info.finderInfo[10] = 0x00;
  info.finderInfo[11] = 0x40;  // location v
  info.finderInfo[13] = 0x50;  // location h
  info.finderInfo[15] = 0x07;  // folder
  info.locked = 1;
  info.dataLength = 1000;
  info.resourceLength = 286;
  info.created = 0xA1B2C3D4;
  info.modified = 0xA1B2C3FF;
  return info;
}

}  // namespace

// 31C3h is the check value of the CRC-16 that starts from 0; a start value of FFFFh would give
// 29B1h. Starting from 0 is also why no input at all yields 0.
TEST(MacBinary, CrcOfTheStandardCheckString) {
  const char* check = "123456789";
  EXPECT_EQ(macBinaryCrc(reinterpret_cast<const uint8_t*>(check), 9), 0x31C3);
  EXPECT_EQ(macBinaryCrc(nullptr, 0), 0);
}

TEST(MacBinary, HeaderOfAFileMadeByAMacBinaryIIProgram) {
  // The header of the text "MacBinary II Standard" as it circulated on
  // bulletin boards: CRC FA10h over bytes 0-123.
  uint8_t h[MACBINARY_HEADER] = {};
  const char name[] = "MacBinary II Standard";
  h[1] = 21;
  memcpy(h + 2, name, 21);
  memcpy(h + 65, "TEXTttxt", 8);
  h[73] = 0x01;  // inited
  // Sixteen bytes from offset 83, high byte first: data length 1CAFh = 7343, resource length 01DEh
  // = 478, then the created and modified dates, which are equal here.
  const uint8_t rest[] = {0,    0,    0x1C, 0xAF, 0,    0,    0x01, 0xDE,
                          0xEB, 0xC1, 0x24, 0xAE, 0xEB, 0xC1, 0x24, 0xAE};
  memcpy(h + 83, rest, sizeof rest);
  h[122] = h[123] = 129;
  h[124] = 0xFA;
  h[125] = 0x10;
  EXPECT_EQ(macBinaryCrc(h, 124), 0xFA10);
  MacFileInfo info;
  ASSERT_EQ(decodeMacBinaryHeader(h, &info), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name), info.nameLength), name);
  EXPECT_EQ(memcmp(info.finderInfo, "TEXTttxt", 8), 0);
  EXPECT_EQ(info.finderInfo[8], 0);  // inited is the sender's business
  EXPECT_EQ(info.dataLength, 7343u);
  EXPECT_EQ(info.resourceLength, 478u);
  EXPECT_EQ(info.created, 0xEBC124AEu);
  EXPECT_EQ(info.modified, 0xEBC124AEu);
  // Encoding the same file gives the same 128 bytes.
  info.finderInfo[8] = 0x01;
  uint8_t again[MACBINARY_HEADER];
  // Decoding cleared flag 01h, while encoding writes the flags as given. Without setting the bit
  // again, byte 73 would differ, and the CRC with it.
  encodeMacBinaryHeader(&info, again);
  EXPECT_EQ(memcmp(again, h, MACBINARY_HEADER), 0);
}

TEST(MacBinary, HeaderLayout) {
  const MacFileInfo info = sampleInfo();
  uint8_t h[MACBINARY_HEADER];
  encodeMacBinaryHeader(&info, h);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h[1], info.nameLength);
  EXPECT_EQ(memcmp(h + 2, "Annual Report/1988", 18), 0);
  EXPECT_EQ(memcmp(h + 65, "TEXTMACA", 8), 0);
  EXPECT_EQ(h[73], 0x20);
  EXPECT_EQ(h[74], 0);
  EXPECT_EQ(h[76], 0x40);
  EXPECT_EQ(h[78], 0x50);
  EXPECT_EQ(h[80], 0x07);
  EXPECT_EQ(h[81], 1);
  EXPECT_EQ(h[82], 0);
  // 03E8h is 1000 and 011Eh is 286, the lengths from sampleInfo.
  const uint8_t forks[] = {0, 0, 0x03, 0xE8, 0, 0, 0x01, 0x1E};
  EXPECT_EQ(memcmp(h + 83, forks, 8), 0);
  const uint8_t dates[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xA1, 0xB2, 0xC3, 0xFF};
  EXPECT_EQ(memcmp(h + 91, dates, 8), 0);
  // The low flags byte, finderInfo[9], is stored apart from the high one, which went to byte 73.
  EXPECT_EQ(h[101], 0x01);
  EXPECT_EQ(h[122], 129);
  EXPECT_EQ(h[123], 129);
  // The CRC is compared with the function's own result, so this checks its place and byte order;
  // the value itself is pinned by the two tests above.
  EXPECT_EQ((h[124] << 8 | h[125]), macBinaryCrc(h, 124));
}

TEST(MacBinary, RoundTripAndLocalFlagsCleared) {
  MacFileInfo info = sampleInfo();
  info.finderInfo[9] |= 0x01 | 0x02;  // on the desk (the sender's business); a colour
  info.finderInfo[8] |= 0x01 | 0x04;  // inited (likewise); a custom icon
  uint8_t h[MACBINARY_HEADER];
  encodeMacBinaryHeader(&info, h);
  MacFileInfo back;
  ASSERT_EQ(decodeMacBinaryHeader(h, &back), 1);
  EXPECT_EQ(back.nameLength, info.nameLength);
  EXPECT_EQ(memcmp(back.name, info.name, info.nameLength), 0);
  EXPECT_EQ(memcmp(back.finderInfo, "TEXTMACA", 8), 0);
  // 20h with 01h and 04h added is 25h; decoding drops 01h and leaves 24h. In the low byte 03h
  // becomes 02h in the same way.
  EXPECT_EQ(back.finderInfo[8], 0x24);
  EXPECT_EQ(back.finderInfo[9], 0x02);
  EXPECT_EQ(memcmp(back.finderInfo + 10, info.finderInfo + 10, 6), 0);
  EXPECT_EQ(back.locked, 1);
  EXPECT_EQ(back.dataLength, 1000u);
  EXPECT_EQ(back.resourceLength, 286u);
  EXPECT_EQ(back.created, info.created);
  EXPECT_EQ(back.modified, info.modified);
  // Each fork is rounded up to a multiple of 128: 1000 becomes 1024 and 286 becomes 384, giving
  // 1536 with the header. An exact multiple, zero included, gains no extra block.
  EXPECT_EQ(macBinaryStreamLength(1000, 286), 128u + 1024u + 384u);
  EXPECT_EQ(macBinaryPadded(0), 0u);
  EXPECT_EQ(macBinaryPadded(128), 128u);
  EXPECT_EQ(macBinaryPadded(129), 256u);
}

// The name field runs from byte 2 to byte 64. A 64th character would land on byte 65 and overwrite
// the first letter of the type.
TEST(MacBinary, LongNameIsCutTo63) {
  MacFileInfo info = sampleInfo();
  info.nameLength = 64;
  memset(info.name, 'x', 64);
  uint8_t h[MACBINARY_HEADER];
  encodeMacBinaryHeader(&info, h);
  EXPECT_EQ(h[1], 63);
  EXPECT_EQ(h[65], 'T');
}

TEST(MacBinary, MacBinaryOneHeaderIsAccepted) {
  MacFileInfo info = sampleInfo();
  uint8_t h[MACBINARY_HEADER];
  encodeMacBinaryHeader(&info, h);
  memset(h + 99, 0, 27);  // no CRC, no version bytes, no low flags
  MacFileInfo back;
  ASSERT_EQ(decodeMacBinaryHeader(h, &back), 1);
  EXPECT_EQ(back.dataLength, 1000u);
  EXPECT_EQ(back.finderInfo[9], 0);
}

TEST(MacBinary, BadHeadersAreRefused) {
  struct Case {
    const char* what;
    int offset;
    uint8_t value;
  } cases[] = {
      {"version byte", 0, 1},
      {"zero byte 74", 74, 1},
      {"zero byte 82", 82, 1},
      {"empty name", 1, 0},
      {"name of 64", 1, 64},
      {"data fork of 2^31", 83, 0x80},
      {"resource fork of 2^31", 87, 0x80},
      {"wrong CRC", 125, 0},
  };
  const MacFileInfo info = sampleInfo();
  for (const Case& c : cases) {
    uint8_t h[MACBINARY_HEADER];
    encodeMacBinaryHeader(&info, h);
    // The exclusive-or changes the CRC byte whatever its value is, whereas a fixed value could
    // happen to equal the right one.
    if (c.offset == 125)
      h[125] ^= 0x55;
    else
      h[c.offset] = c.value;
    if (c.offset != 125) {
      // Keep the CRC right so that only the named field is wrong.
      const uint16_t crc = macBinaryCrc(h, 124);
      h[124] = static_cast<uint8_t>(crc >> 8);
      h[125] = static_cast<uint8_t>(crc);
    }
    MacFileInfo back;
    // The status is global, so it is cleared for each case; otherwise the code left by the
    // previous refusal would satisfy the check below.
    partnerStatus = 0;
    EXPECT_EQ(decodeMacBinaryHeader(h, &back), 0) << c.what;
    EXPECT_EQ(partnerStatus, MAC_PARAMETER) << c.what;
  }
}
