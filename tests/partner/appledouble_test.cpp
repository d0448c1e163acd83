#include "partner/appledouble.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "partner_helpers.h"

namespace {

void put32(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 24);
  b[at + 1] = static_cast<uint8_t>(v >> 16);
  b[at + 2] = static_cast<uint8_t>(v >> 8);
  b[at + 3] = static_cast<uint8_t>(v);
}

// A sidecar laid out as macOS writes one for a file that has extended
// attributes: 4096 bytes, the Finder information entry (3760 bytes) holding
// the 32 bytes of Finder information, then the "ATTR" block with one
// attribute, and an empty resource fork (286 bytes) at the end.
Bytes macOsSidecar() {
  Bytes b(4096, 0);
  put32(b, 0, 0x00051607);
  put32(b, 4, 0x00020000);
  memcpy(b.data() + 8, "Mac OS X        ", 16);
  b[25] = 2;
  put32(b, 26, 9);
  put32(b, 30, 50);
  put32(b, 34, 3760);
  put32(b, 38, 2);
  put32(b, 42, 3810);
  put32(b, 46, 286);
  memcpy(b.data() + 50, "APPLMACS", 8);  // type, creator
  b[58] = 0x20;                          // Finder flags
  memcpy(b.data() + 84, "ATTR", 4);      // extended attribute header
  put32(b, 92, 4096);
  const char attr[] = "com.apple.quarantine";
  memcpy(b.data() + 130, attr, sizeof attr);
  // The empty resource map macOS leaves: header 256, data 0, map 30.
  put32(b, 3810, 256);
  put32(b, 3814, 256);
  put32(b, 3818, 0);
  put32(b, 3822, 30);
  return b;
}

}  // namespace

TEST(AppleDouble, ReadsTheLayoutMacOsWrites) {
  const Bytes b = macOsSidecar();
  AppleDouble ad;
  ASSERT_EQ(parseAppleDouble(b.data(), b.size(), b.size(), &ad), 1);
  EXPECT_EQ(memcmp(ad.finderInfo, "APPLMACS", 8), 0);
  EXPECT_EQ(ad.finderInfo[8], 0x20);
  EXPECT_EQ(ad.finderInfo[31], 0);  // the ATTR block is not Finder information
  EXPECT_EQ(ad.resourceOffset, 3810u);
  EXPECT_EQ(ad.resourceLength, 286u);
}

TEST(AppleDouble, WritesTheLayoutMacOsWritesWithoutAttributes) {
  uint8_t finder[FINDER_INFO_SIZE] = {};
  memcpy(finder, "TEXTttxt", 8);
  uint8_t h[APPLEDOUBLE_HEADER];
  buildAppleDouble(finder, 1234, h);
  // Expected bytes, field by field.
  Bytes want(APPLEDOUBLE_HEADER, 0);
  put32(want, 0, 0x00051607);
  put32(want, 4, 0x00020000);
  memcpy(want.data() + 8, "Mac OS X        ", 16);
  want[25] = 2;
  put32(want, 26, 9);
  put32(want, 30, 50);
  put32(want, 34, 32);
  put32(want, 38, 2);
  put32(want, 42, 82);
  put32(want, 46, 1234);
  memcpy(want.data() + 50, "TEXTttxt", 8);
  EXPECT_EQ(Bytes(h, h + APPLEDOUBLE_HEADER), want);
  AppleDouble back;
  Bytes whole(h, h + APPLEDOUBLE_HEADER);
  whole.resize(APPLEDOUBLE_HEADER + 1234);
  ASSERT_EQ(parseAppleDouble(whole.data(), whole.size(), whole.size(), &back), 1);
  EXPECT_EQ(memcmp(back.finderInfo, finder, FINDER_INFO_SIZE), 0);
  EXPECT_EQ(back.resourceOffset, 82u);
  EXPECT_EQ(back.resourceLength, 1234u);
}

TEST(AppleDouble, MalformedSidecarsAreRefused) {
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    size_t cut;  // bytes given, 0 for all
  } cases[] = {
      {"wrong magic", 0, 0x12345678, 0},
      {"AppleSingle magic", 0, 0x00051600, 0},
      {"unknown version", 4, 0x00030000, 0},
      {"entries beyond the header", 24, 0x00FF0000, 0},
      {"resource fork beyond the file", 46, 100000, 0},
      {"offset wrapping", 42, 0xFFFFFFF0u, 0},
      {"too short", 0, 0x00051607, 20},
  };
  for (const Case& c : cases) {
    Bytes b = macOsSidecar();
    put32(b, c.at, c.value);
    const size_t n = c.cut ? c.cut : b.size();
    AppleDouble ad;
    memset(&ad, 0xAA, sizeof ad);
    EXPECT_EQ(parseAppleDouble(b.data(), n, b.size(), &ad), 0) << c.what;
    EXPECT_EQ(ad.resourceLength, 0u) << c.what;
    EXPECT_EQ(ad.finderInfo[0], 0) << c.what;
  }
}

TEST(AppleDouble, SidecarFilesBesideTheirFiles) {
  TempTree t;
  const Bytes b = macOsSidecar();
  t.file("._Letter", textOf(b));
  t.file("._Junk", "not a sidecar at all");
  const int dir = open(t.root.c_str(), O_RDONLY | O_DIRECTORY);
  AppleDouble ad;
  EXPECT_EQ(readSidecar(dir, "Letter", &ad), 1);
  EXPECT_EQ(memcmp(ad.finderInfo, "APPLMACS", 8), 0);
  EXPECT_EQ(readSidecar(dir, "Junk", &ad), 1);  // unusable: like none
  EXPECT_EQ(ad.resourceLength, 0u);
  EXPECT_EQ(ad.finderInfo[0], 0);
  EXPECT_EQ(readSidecar(dir, "Missing", &ad), 1);
  EXPECT_EQ(ad.finderInfo[0], 0);
  // A sidecar that is a symbolic link is not followed.
  ASSERT_EQ(symlink(t.path("._Letter").c_str(), t.path("._Linked").c_str()), 0);
  EXPECT_EQ(readSidecar(dir, "Linked", &ad), 1);
  EXPECT_EQ(ad.finderInfo[0], 0);
  close(dir);
  char name[16];
  EXPECT_EQ(sidecarName("Letter", name, sizeof name), 1);
  EXPECT_STREQ(name, "._Letter");
  EXPECT_EQ(sidecarName("A much longer name", name, sizeof name), 0);
}
