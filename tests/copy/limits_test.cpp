// The limits of a copy: sizes beyond what 16-bit figures can say (the block
// estimate and block number in full, the free-space check against figures
// that stand at their ceiling, real copies past 64 MB against macpartner),
// and a Macintosh name too long for the request frame.
#include "copy_support.h"

namespace {

TEST(BlockEstimate, CountsEveryBlockOfAnyFile) {
  struct Case {
    uint32_t size;
    int macBinaryReceived;
    uint32_t blocks;
  } cases[] = {
      {0, 0, 1},
      {127, 0, 1},
      {128, 0, 2},
      {1000, 0, 8},
      {1000, 1, 10},
      {65535u * 128, 0, 65536},  // wrapped to 0 in 16 bits
      {65536u * 128, 0, 65537},
      {65536u * 128 + 5, 1, 65539},
      {67108864, 0, 524289},
      {UINT32_MAX, 0, 33554432},
      {UINT32_MAX, 1, 33554434},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copyBlockEstimate(c.size, c.macBinaryReceived), c.blocks)
        << c.size << " " << c.macBinaryReceived;
  }
}

TEST(FreeSpaceCheck, AFigureAtItsCeilingMeansAtLeastThat) {
  struct Case {
    uint32_t size;
    uint32_t room;
    int toMac;
    int refused;
  } cases[] = {
      {1000, 1000, 1, 1},  // exactly as large as the room
      {999, 1000, 1, 0},
      {1000, 0, 1, 1},
      {MAC_FREE_CEILING - 1, MAC_FREE_CEILING - 1024, 1, 1},  // 65,534 KB free
      {MAC_FREE_CEILING - 1, MAC_FREE_CEILING, 1, 0},
      {MAC_FREE_CEILING, MAC_FREE_CEILING, 1, 0},  // 64 MB and more to a volume at 65,535 KB
      {200000000, MAC_FREE_CEILING, 1, 0},
      {UINT32_MAX, MAC_FREE_CEILING, 1, 0},
      // The PC: the Macintosh ceiling is an ordinary figure there.
      {MAC_FREE_CEILING, MAC_FREE_CEILING, 0, 1},
      {3000000000u, 2147450880u, 0, 1},  // more than the disk holds
      {3000000000u, 3000000001u, 0, 0},
      {UINT32_MAX - 1, UINT32_MAX, 0, 0},
      {UINT32_MAX, UINT32_MAX, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(freeSpaceRefuses(c.size, c.room, c.toMac), c.refused)
        << c.size << " in " << c.room << (c.toMac ? " to the Macintosh" : " to the PC");
  }
}

TEST(PcFreeFigure, TheHostCountOnceTheWordsAreFull) {
  constexpr uint64_t MB = 1024 * 1024;
  constexpr uint64_t GB = 1024 * MB;
  struct Case {
    uint64_t total;
    uint64_t free;
    uint64_t figure;
  } cases[] = {
      {100 * MB, 10 * MB, 10 * MB},              // the words say it exactly
      {4 * GB, 1 * GB, 1 * GB},                  // 32,768 clusters of 32 KB
      {4 * GB, 1 * GB + 100, 1 * GB},            // the words count whole clusters
      {4 * GB, 2 * GB - 32768, 2 * GB - 32768},  // 65,535 clusters: the host's count
      {4 * GB, 3 * GB, 3 * GB},                  // cut below 2 GB until now
      {64 * GB, 4 * GB - 1, 4 * GB - 1},
      {1024 * GB, 100 * GB, UINT32_MAX},  // past 32 bits: at least that
  };
  for (const Case& c : cases) {
    DosFreeSpace space;
    dosFreeSpaceFromBytes(c.total, c.free, &space);
    uint64_t words = uint64_t{space.sectorsPerCluster} * space.bytesPerSector * space.freeClusters;
    EXPECT_LT(words, uint64_t{1} << 31) << c.free;  // the DOS words stay as DOS holds them
    EXPECT_EQ(pcFreeFigure(&space), c.figure) << c.free;
  }
}

// The kilobytes the PC field shows past nine digits: the figure's own, or
// at its 32-bit ceiling the host's count, kept to the field's eight digits.
TEST(PcFreeKilobytes, TheDisksCountWhereTheByteFigureStops) {
  constexpr uint64_t MB = 1024 * 1024;
  constexpr uint64_t GB = 1024 * MB;
  struct Case {
    uint64_t total;
    uint64_t free;
    uint32_t kilobytes;
  } cases[] = {
      {100 * MB, 10 * MB, 10 * 1024},
      {4 * GB, 3 * GB, 3 * 1024 * 1024},
      {64 * GB, 4 * GB - 1, 4 * 1024 * 1024 - 1},
      {256 * GB, 76478632ull * 1024 + 512, 76478632},  // past 32 bits: the disk's count
      {1024 * GB, 100 * GB, 99999999},                 // past eight digits: at least that
  };
  for (const Case& c : cases) {
    DosFreeSpace space;
    dosFreeSpaceFromBytes(c.total, c.free, &space);
    EXPECT_EQ(pcFreeKilobytesOf(&space), c.kilobytes) << c.free;
  }
}

using Sizes = CopyTest;

uint32_t estimateSeen = 0;
uint32_t lastBlockSeen = 0;
void rememberEstimate(uint32_t blocks) { estimateSeen = blocks; }
void rememberBlock(uint32_t block) { lastBlockSeen = block; }

// Bytes that show a block out of place: no period divides 512 or 128.
std::string patterned(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 509) % 251);
  return body;
}

TEST_F(Sizes, AFileOfMoreThan64MbGoesToAVolumeThatReportsItsMostAndArrivesWhole) {
  link();
  const size_t size = MAC_FREE_CEILING + 70001;  // 524,836 blocks: past 65,536 several times
  const std::string body = patterned(size);
  pcWrite("HUGE", body);
  copyHooks.estimateShown = rememberEstimate;
  copyHooks.blockStarted = rememberBlock;
  ASSERT_EQ(send("HUGE"), 1) << resultCode;
  EXPECT_EQ(macFreeBytes, MAC_FREE_CEILING);  // what the partner could say
  EXPECT_EQ(estimateSeen, size / 128 + 1);
  EXPECT_EQ(lastBlockSeen, (size + 127) / 128);
  const std::string arrived = partner.contents("Disk/HUGE");
  EXPECT_EQ(arrived.size(), size);
  EXPECT_TRUE(arrived == body) << "the file arrived changed";
}

TEST_F(Sizes, AVolumeThatFillsFailsAsFullAndKeepsNoTarget) {
  // The partner reports its most (65,535 KB) but takes only 1 MB more.
  link({"--fill-after", "1000000"});
  pcWrite("FILL", "");
  pcWrite("SMALL", "");
  fs::resize_file(pc + "/FILL", MAC_FREE_CEILING + 1);
  fs::resize_file(pc + "/SMALL", 3000000);
  EXPECT_EQ(send("FILL"), 0);
  EXPECT_EQ(resultCode, ERR_DISK_FULL);
  // A file within the figure the partner gave: its refusal is a write error.
  EXPECT_EQ(send("SMALL"), 0);
  EXPECT_EQ(resultCode, ERR_FILE_WRITE);
  for (const std::string& name : macNames()) {
    EXPECT_NE(name, "FILL") << "a partial target was left";
  }
}

TEST_F(Sizes, AMacintoshNameTooLongForTheFrameIsRefusedBeforeAnythingIsSent) {
  link();
  pcWrite("NOTE", "text");
  const std::string longName(ITEM_NAME_MAX + 1, 'n');
  const std::string fits(ITEM_NAME_MAX, 'n');
  size_t mark = partner.mark();
  EXPECT_EQ(copyNamedFile("NOTE", longName.c_str(), 4, 0, 0, 1), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(copyNamedFile(longName.c_str(), "NOTE2", 4, 0, 0, 0), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(partner.codesSince(mark), Strings{});
  EXPECT_FALSE(pcHas("NOTE2"));
  // One character less is sent (the partner refuses a name that long).
  EXPECT_EQ(copyNamedFile("NOTE", fits.c_str(), 4, 0, 0, 1), 0);
  EXPECT_NE(resultCode, ERR_TOO_LONG);
  EXPECT_NE(partner.codesSince(mark), Strings{});
}

}  // namespace
