// Copying one file each way against the real macpartner: what arrives, byte
// for byte, with each conversion; the requests on the line; the filters on
// an existing target; progress; Esc.
#include "copy/copyone.h"

#include <sys/stat.h>
#include <utime.h>

#include "copy_support.h"
#include "core/fileservices.h"
#include "partner/appledouble.h"

namespace {

using CopyOne = CopyTest;

struct Conversion {
  const char* what;
  int toMac;
  int ascii;
  int crLf;
  std::string in;
  std::string out;
};

// Each conversion and combination of the options: ASCII filtering first,
// then CR/LF conversion on the bytes the filter has left.
const Conversion CONVERSIONS[] = {
    {"CR/LF to Mac", 1, 0, 1, hexBytes("41 0D 0A 42 0A 43"), hexBytes("41 0D 42 0A 43")},
    {"CR/LF to PC, the last CR too", 0, 0, 1, hexBytes("41 0D 42 0D 0A 43 0D"),
     hexBytes("41 0D 0A 42 0D 0A 43 0D 0A")},
    {"ASCII to PC", 0, 1, 0, hexBytes("48 E9 8D 0A 6C A0 6F 07 0D 0A"),
     hexBytes("48 69 6C 6F 0D 0A")},
    {"ASCII to Mac", 1, 1, 0, hexBytes("48 E9 8D 0A 6C A0 6F 07 0D 0A"),
     hexBytes("48 69 6C 6F 0D 0A")},
    {"ASCII C1 and 85", 0, 1, 0, hexBytes("C1 85 7F FF 09 89 8D 8A 42"), hexBytes("41 09 42")},
    {"ASCII, a CR before a dropped byte, to PC", 0, 1, 1, hexBytes("41 0D 07 42"),
     hexBytes("41 0D 0A 42")},
    {"ASCII, a CR before a dropped byte, to Mac", 1, 1, 1, hexBytes("41 0D 07 42"),
     hexBytes("41 0D 42")},
    {"ASCII, CR LF around a dropped byte, to Mac", 1, 1, 1, hexBytes("41 0D 07 0A 42"),
     hexBytes("41 0D 42")},
    {"ASCII, CR LF around a dropped byte, to PC", 0, 1, 1, hexBytes("41 0D 07 0A 42"),
     hexBytes("41 0D 0A 42")},
    {"ASCII, a soft line end after CR, to PC", 0, 1, 1, hexBytes("41 0D 8D 0A 42"),
     hexBytes("41 0D 0A 42")},
    {"ASCII then CR/LF to Mac", 1, 1, 1, hexBytes("41 8D 0A 42 0D 0A 43 87"),
     hexBytes("41 42 0D 43")},
    {"ASCII then CR/LF to PC, the last CR too", 0, 1, 1, hexBytes("41 0D 42 E1 0D"),
     hexBytes("41 0D 0A 42 61 0D 0A")},
    {"ASCII then CR/LF to PC, a dropped byte last", 0, 1, 1, hexBytes("41 0D 07"),
     hexBytes("41 0D 0A")},
};

TEST_F(CopyOne, ConversionsArriveByteForByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::vector<Conversion> cases = {{"plain to Mac", 1, 0, 0, all, all},
                                   {"plain to PC", 0, 0, 0, all, all}};
  cases.insert(cases.end(), std::begin(CONVERSIONS), std::end(CONVERSIONS));
  link();
  int n = 0;
  for (const Conversion& c : cases) {
    settings.convertToAscii = static_cast<uint16_t>(c.ascii);
    settings.convertCrLf = static_cast<uint16_t>(c.crLf);
    std::string name = "F" + std::to_string(++n);
    if (c.toMac) {
      pcWrite(name, c.in);
      EXPECT_EQ(send(name), 1) << c.what << " " << resultCode;
      EXPECT_EQ(partner.contents("Disk/" + name), c.out) << c.what;
    } else {
      partner.file("Disk/" + name, c.in);
      EXPECT_EQ(receive(name), 1) << c.what << " " << resultCode;
      EXPECT_EQ(pcRead(name), c.out) << c.what;
    }
  }
}

// The same conversions with each byte of the example in turn as the last
// byte of a 512-byte Macintosh block and of a 32 KB PC buffer: the loop's
// state carries across both.
TEST_F(CopyOne, ConversionsAcrossBlockAndBufferBoundaries) {
  link();
  for (const Conversion& c : CONVERSIONS) {
    settings.convertToAscii = static_cast<uint16_t>(c.ascii);
    settings.convertCrLf = static_cast<uint16_t>(c.crLf);
    for (size_t unit : {size_t{512}, size_t{32768}}) {
      for (size_t k = 1; k <= c.in.size(); ++k) {
        std::string pad(unit - k, 'p');
        std::string what = std::string(c.what) + ", byte " + std::to_string(c.in.size() - k) +
                           " last of " + std::to_string(unit);
        if (c.toMac) {
          pcWrite("EDGE", pad + c.in);
          ASSERT_EQ(send("EDGE"), 1) << what << " " << resultCode;
          EXPECT_EQ(partner.contents("Disk/EDGE"), pad + c.out) << what;
        } else {
          partner.file("Disk/Edge", pad + c.in);
          ASSERT_EQ(receive("Edge"), 1) << what << " " << resultCode;
          EXPECT_EQ(pcRead("EDGE"), pad + c.out) << what;
        }
      }
    }
  }
}

TEST_F(CopyOne, LineEndsSplitAcrossABlockOrABufferConvertLikeAnyOther) {
  link();
  settings.convertCrLf = 1;
  // To the PC: CR ends the first 512-byte block, LF begins the second; a
  // lone CR at the end of the next block gets its LF from the byte after,
  // and the file's last CR one of its own.
  std::string mac = std::string(511, 'a') + "\r\n" + std::string(509, 'b') + "\r" + "c\r";
  partner.file("Disk/Split", mac);
  ASSERT_EQ(receive("Split"), 1) << resultCode;
  EXPECT_EQ(pcRead("SPLIT"), std::string(511, 'a') + "\r\n" + std::string(509, 'b') + "\r\nc\r\n");
  // To the Macintosh: CR ends the first 32 KB buffer, LF begins the second.
  std::string big = std::string(32767, 'x') + "\r\n" + "y\n";
  pcWrite("BIG", big);
  ASSERT_EQ(send("BIG"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/BIG"), std::string(32767, 'x') + "\r" + "y\n");
  // A PC file through the Macintosh and back keeps every line end.
  std::string text = "one\r\ntwo\r\n";
  pcWrite("ROUND", text);
  ASSERT_EQ(send("ROUND"), 1) << resultCode;
  fs::remove(pc + "/ROUND");
  ASSERT_EQ(receive("ROUND"), 1) << resultCode;
  EXPECT_EQ(pcRead("ROUND"), text);
}

// A MacBinary stream is binary whatever the text options say: with Convert
// to ASCII and Convert CR/LF on, it is received and sent byte for byte.
TEST_F(CopyOne, MacBinaryIsNeverFilteredToAscii) {
  link();
  std::string body = hexBytes("41 0D 42 8D 0A E9 07 0D 0A 00 FF"), fork;
  for (int i = 0; i < 300; ++i) fork += static_cast<char>(255 - i % 256);
  uint8_t finder[FINDER_INFO_SIZE] = {};
  std::memcpy(finder, "TEXTttxt", 8);
  uint8_t header[APPLEDOUBLE_HEADER];
  buildAppleDouble(finder, static_cast<uint32_t>(fork.size()), header);
  partner.file("Disk/Forks", body);
  partner.file("Disk/._Forks", std::string(reinterpret_cast<char*>(header), sizeof header) + fork);
  settings.transferMethod = 1;
  ASSERT_EQ(receive("Forks"), 1) << resultCode;
  std::string plain = pcRead("FORKS");
  settings.convertToAscii = 1;
  settings.convertCrLf = 1;
  ASSERT_EQ(receive("Forks"), 1) << resultCode;
  EXPECT_EQ(pcRead("FORKS"), plain);
  fs::rename(pc + "/FORKS", pc + "/BACK.BIN");
  ASSERT_EQ(send("BACK.BIN"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/BACK.BIN"), body);
  EXPECT_EQ(partner.contents("Disk/._BACK.BIN").substr(APPLEDOUBLE_HEADER), fork);
}

TEST_F(CopyOne, BlockAndBufferSizedFilesArriveWithNoByteAdded) {
  link();
  std::string block(512, 'k'), small(100, 's'), two(1024, 't');
  block[511] = 'Z';
  partner.file("Disk/Block", block);
  partner.file("Disk/Small", small);
  partner.file("Disk/Two", two);
  // 512 bytes: one full block and an empty answer; no close request.
  size_t mark = partner.mark();
  ASSERT_EQ(receive("Block"), 1) << resultCode;
  EXPECT_EQ(pcRead("BLOCK"), block);
  Strings lines = partner.requests();
  Strings reads(lines.begin() + static_cast<long>(mark), lines.end());
  EXPECT_NE(std::find(reads.begin(), reads.end(), "03 0 end"), reads.end());
  EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                          [](const std::string& l) { return l.rfind("02", 0) == 0; }),
            0);
  // 100 bytes: one short block, then the close.
  mark = partner.mark();
  ASSERT_EQ(receive("Small"), 1) << resultCode;
  EXPECT_EQ(pcRead("SMALL"), small);
  Strings codes = partner.codesSince(mark);
  Strings tail(codes.end() - 2, codes.end());
  EXPECT_EQ(tail, (Strings{"03", "02"}));
  ASSERT_EQ(receive("Two"), 1);
  EXPECT_EQ(pcRead("TWO"), two);
  // PC files of exactly one and two 32 KB buffers.
  std::string one(32768, 'p'), pair(65536, 'q');
  one[32767] = 'E';
  pcWrite("ONE", one);
  pcWrite("PAIR", pair);
  ASSERT_EQ(send("ONE"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/ONE"), one);
  ASSERT_EQ(send("PAIR"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/PAIR"), pair);
}

TEST_F(CopyOne, AnEmptyPcFileSendsNoBlock) {
  link();
  pcWrite("EMPTY", "");
  size_t mark = partner.mark();
  ASSERT_EQ(send("EMPTY"), 1) << resultCode;
  // The free-space refresh, then the open (08h, select, 01h) and the close.
  EXPECT_EQ(partner.codesSince(mark), (Strings{"08", "08", "00", "01", "02"}));
  EXPECT_EQ(macNames(), (Strings{"EMPTY"}));
  EXPECT_EQ(partner.contents("Disk/EMPTY"), "");
}

// A file whose bytes 84-86 and 88-90 give a data and a resource fork of
// 256 bytes each.
std::string macBinaryLike(size_t size) {
  std::string s(size, '\0');
  s[85] = 1;
  s[89] = 1;
  return s;
}

TEST_F(CopyOne, MacBinaryDecisionBySize) {
  struct Case {
    size_t size;
    int macBinary;
  } cases[] = {{640, 1}, {639, 1}, {641, 0}, {512, 0}, {100, 0}};
  for (const Case& c : cases) {
    pcWrite("MB", macBinaryLike(c.size));
    char here[1] = "";
    listPcDirectory(here);
    currentPcEntry = &pcEntries[2];  // after "." and ".."
    ASSERT_STREQ(currentPcEntry->name, "MB");
    activePane = PC_PANE;
    uint16_t h = openTransferFile("MB", TRANSFER_READ, 1, 0, 0);
    ASSERT_EQ(transferError, 0);
    EXPECT_EQ(decideMacBinary(), c.macBinary) << c.size;
    closeTransferFile(h);
  }
  activePane = MAC_PANE;
  settings.transferMethod = 1;
  EXPECT_EQ(decideMacBinary(), 1);
  settings.transferMethod = 0;
  EXPECT_EQ(decideMacBinary(), 0);
}

int run(const std::string& command) { return system(command.c_str()); }

TEST_F(CopyOne, ResourceForkFileTravelsAsMacBinaryBothWays) {
  if (run("command -v macsave >/dev/null && command -v macstream >/dev/null") != 0) {
    GTEST_SKIP() << "macutils (macsave, macstream) is not installed";
  }
  link();
  // A file with a resource fork, its sidecar as macOS writes it.
  std::string body(1000, 'd'), fork;
  for (int i = 0; i < 300; ++i) fork += static_cast<char>(255 - i % 256);
  uint8_t finder[FINDER_INFO_SIZE] = {};
  std::memcpy(finder, "APPLWILD", 8);
  uint8_t header[APPLEDOUBLE_HEADER];
  buildAppleDouble(finder, static_cast<uint32_t>(fork.size()), header);
  partner.file("Disk/Wild Card", body);
  partner.file("Disk/._Wild Card",
               std::string(reinterpret_cast<char*>(header), sizeof header) + fork);
  // Received as MacBinary: macsave finds both forks, type and creator.
  settings.transferMethod = 1;
  ASSERT_EQ(receive("Wild Card"), 1) << resultCode;
  fs::create_directory(pc + "/check");
  pcWrite("check/w.bin", pcRead("WILDCAR"));
  ASSERT_EQ(
      run("cd '" + pc + "/check' && macsave -f < w.bin && macsave -i < w.bin > info.txt 2>&1"), 0);
  EXPECT_EQ(pcRead("check/Wild_Card.data"), body);
  EXPECT_EQ(pcRead("check/Wild_Card.rsrc"), fork);
  EXPECT_NE(pcRead("check/info.txt").find("type=APPL, author=WILD, data=1000, rsrc=300"),
            std::string::npos)
      << pcRead("check/info.txt");
  // Sent back, it arrives with the same forks, type and creator.
  fs::remove_all(pc + "/check");
  ASSERT_EQ(send("WILDCAR"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/WILDCAR"), body);
  std::string side = partner.contents("Disk/._WILDCAR");
  ASSERT_EQ(side.size(), APPLEDOUBLE_HEADER + fork.size());
  EXPECT_EQ(side.substr(50, 8), "APPLWILD");
  EXPECT_EQ(side.substr(APPLEDOUBLE_HEADER), fork);
  // A MacBinary file macstream made on the PC goes as one too.
  ASSERT_EQ(run("cd '" + pc +
                "' && printf 'Line one\\rLine two\\r' > note.txt"
                " && macstream -d -t TEXT -c ttxt note.txt > NOTE.BIN && rm note.txt"),
            0);
  ASSERT_EQ(send("NOTE.BIN"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/NOTE.BIN"), "Line one\rLine two\r");
  EXPECT_EQ(partner.contents("Disk/._NOTE.BIN").substr(50, 8), "TEXTttxt");
}

// Sets a PC file's modification time to the packed DOS words.
void stampPc(const std::string& path, uint16_t date, uint16_t time) {
  struct utimbuf t;
  t.actime = t.modtime = static_cast<time_t>(dosHostTimeFromStamp(time, date));
  utime(path.c_str(), &t);
}

TEST_F(CopyOne, NewerOnlyComparesDateThenTime) {
  link();
  settings.copyNewerOnly = 1;
  const uint16_t date = (8 << 9) | (5 << 5) | 17, time = (10 << 11) | (30 << 5);
  struct Case {
    int dateStep, timeStep;
    int16_t result;
  } cases[] = {{0, 0, ERR_TARGET_UNMODIFIED},
               {0, -1, ERR_SOURCE_OLDER},
               {-1, 5, ERR_SOURCE_OLDER},
               {0, 1, RESULT_OK},
               {1, -5, RESULT_OK}};
  partner.file("Disk/Src", "new contents");
  for (const Case& c : cases) {
    pcWrite("SRC", "old");
    stampPc(pc + "/SRC", date, time);
    listMacFolder();
    activePane = MAC_PANE;
    barIndex = 2;  // after ":" and "::"
    ASSERT_STREQ(macEntries[barIndex].name, "Src");
    macEntries[barIndex].date = static_cast<uint16_t>(date + c.dateStep);
    macEntries[barIndex].time = static_cast<uint16_t>(time + c.timeStep);
    copyOneFile(1);
    EXPECT_EQ(resultCode, c.result) << c.dateStep << " " << c.timeStep;
    EXPECT_EQ(pcRead("SRC"), c.result == RESULT_OK ? "new contents" : "old");
  }
  // The same filter on a Macintosh target, with the dates of the select.
  pcWrite("OLD", "pc");
  stampPc(pc + "/OLD", 1 << 9 | 1 << 5 | 1, 0);  // 1981-01-01
  partner.file("Disk/OLD", "mac");
  EXPECT_EQ(send("OLD"), 0);
  EXPECT_EQ(resultCode, ERR_SOURCE_OLDER);
  EXPECT_EQ(partner.contents("Disk/OLD"), "mac");
}

TEST_F(CopyOne, ConfirmOverwriteAsksOnTheTeletype) {
  link();
  settings.confirmOverwrite = 1;
  partner.file("Disk/Doc", "from the Mac");
  struct Case {
    const char* key;
    int16_t result;
  } cases[] = {{"y", RESULT_OK},
               {"\x1b", ERR_COPY_ABORTED},
               {"n", ERR_OVERWRITE_DECLINED},
               {" ", ERR_OVERWRITE_DECLINED}};
  for (const Case& c : cases) {
    pcWrite("DOC", "kept");
    headlessBegin();
    keyboardPushText(c.key);
    receive("Doc");
    EXPECT_EQ(resultCode, c.result) << c.key;
    EXPECT_EQ(pcRead("DOC"), c.result == RESULT_OK ? "from the Mac" : "kept") << c.key;
    EXPECT_NE(teletype().find("\nFile exists! Overwrite it? (Y/N)" +
                              std::string(c.key[0] == 'y'   ? " Y"
                                          : c.key[0] == 'n' ? " N"
                                                            : "") +
                              "\n"),
              std::string::npos)
        << teletype();
  }
  // A new target is not asked about.
  headlessBegin();
  partner.file("Disk/Fresh", "f");
  EXPECT_EQ(receive("Fresh"), 1);
  EXPECT_EQ(teletype().find("File exists!"), std::string::npos);
}

TEST(DateRange, EachOperator) {
  settingsFactoryValues(&settings);
  const uint16_t limit = 0x1234;
  struct Case {
    uint16_t op;
    int passesBelow, passesEqual, passesAbove;
  } cases[] = {{0, 0, 1, 0}, {1, 0, 0, 1}, {2, 1, 0, 0}, {3, 0, 1, 1}, {4, 1, 1, 0}, {5, 1, 0, 1}};
  settings.copyDate = limit;
  for (const Case& c : cases) {
    settings.dateRangeOp = c.op;
    const int want[] = {c.passesBelow, c.passesEqual, c.passesAbove};
    for (int step = -1; step <= 1; ++step) {
      checkDateRange(static_cast<uint16_t>(limit + step));
      EXPECT_EQ(resultCode, want[step + 1] ? RESULT_OK : ERR_OUT_OF_RANGE) << c.op << " " << step;
    }
  }
  settingsFactoryValues(&settings);
}

TEST_F(CopyOne, RefusedBeforeAnythingIsCreated) {
  link({"--free-kb", "1000"});  // a figure below the partner's ceiling: exact
  // Out of the date range: nothing is opened.
  pcWrite("DATED", "d");
  settings.copyDate = 1;  // 1980-00-01: every real date is later
  settings.dateRangeOp = 5;
  EXPECT_EQ(send("DATED"), 1);
  settings.dateRangeOp = 2;
  EXPECT_EQ(send("DATED"), 0);
  EXPECT_EQ(resultCode, ERR_OUT_OF_RANGE);
  settings.copyDate = 0;  // no date: no check, whatever the operator
  EXPECT_EQ(send("DATED"), 1);
  fs::remove(partner.root + "/Disk/DATED");
  // A source exactly as large as the free space of the Macintosh volume.
  ASSERT_EQ(refreshFreeSpace(), 1);
  fs::resize_file(fs::path(pc) / "DATED", macFreeBytes);
  size_t mark = partner.mark();
  EXPECT_EQ(send("DATED"), 0);
  EXPECT_EQ(resultCode, ERR_DISK_FULL);
  EXPECT_EQ(partner.codesSince(mark), (Strings{"08"}));
  EXPECT_EQ(macNames(), Strings{});
  // Folders, the synthetic entries and PC directories are not copied.
  partner.folder("Disk/Sub");
  listMacFolder();
  activePane = MAC_PANE;
  for (barIndex = 0; barIndex < 3; ++barIndex) {
    EXPECT_EQ(copyOneFile(1), 0);
    EXPECT_EQ(resultCode, RESULT_NONE);
  }
  fs::create_directory(pc + "/DIR");
  EXPECT_EQ(send("DIR"), 0);
  EXPECT_EQ(resultCode, RESULT_NONE);
}

TEST_F(CopyOne, PromptEditsTheTargetNameAndEscCancels) {
  link();
  partner.file("Disk/My Report.txt", "report");
  listMacFolder();
  activePane = MAC_PANE;
  barIndex = 2;
  keyboardPush(KEYWORD_ESC);
  EXPECT_EQ(copyOneFile(0), 0);
  EXPECT_EQ(resultCode, RESULT_NONE);
  EXPECT_EQ(headlessRowText(23).substr(0, 39), "Copy  My Report.txt  as   MYREPOR.TXT  ");
  EXPECT_EQ(pcNames(), Strings{});
  // Enter takes the default; typed text replaces it.
  keyboardPush(KEYWORD_ENTER);
  EXPECT_EQ(copyOneFile(0), 1);
  keyboardPushText("other.txt");
  keyboardPush(KEYWORD_ENTER);
  EXPECT_EQ(copyOneFile(0), 1);
  EXPECT_EQ(pcNames(), (Strings{"MYREPOR.TXT", "other.txt"}));
  EXPECT_EQ(pcRead("other.txt"), "report");
  std::string tty = teletype();
  EXPECT_NE(tty.find("Ready to receive My Report.txt as other.txt"), std::string::npos) << tty;
  settings.convertToAscii = 1;
  keyboardPush(KEYWORD_ESC);
  copyOneFile(0);
  EXPECT_EQ(headlessRowText(23).substr(0, 12), "ASCII Copy  ");
  keyboardPush(KEYWORD_ENTER);
  copyOneFile(0);
  EXPECT_NE(teletype().find("Ready to receive as ASCII,  My Report.txt as MYREPOR.TXT"),
            std::string::npos);
}

TEST_F(CopyOne, ProgressShowsTheEstimateAndTheBlockBeingCopied) {
  link();
  struct Case {
    size_t size;
    const char* estimate;
    const char* last;
  } cases[] = {{300, "3 blocks", "3"},
               {256, "3 blocks", "3"},
               {127, "1 blocks", "1"},
               {5000, "40 blocks", "40"}};
  for (const Case& c : cases) {
    headlessBegin();
    ttyClear();
    partner.file("Disk/P", std::string(c.size, 'p'));
    receive("P");
    std::string tty = teletype();
    EXPECT_NE(tty.find(std::string("\n") + c.estimate + "\n" + c.last + "\n"), std::string::npos)
        << c.size << tty;
  }
  // With Convert to ASCII, the LF of a soft line end counts like every byte
  // read: 128 soft line ends are 256 bytes, shown as blocks 1 to 3.
  settings.convertToAscii = 1;
  std::string soft;
  for (int i = 0; i < 128; ++i) soft += hexBytes("8D 0A");
  headlessBegin();
  ttyClear();
  partner.file("Disk/Soft", soft);
  receive("Soft");
  EXPECT_NE(teletype().find("\n3 blocks\n3\n"), std::string::npos) << teletype();
  EXPECT_EQ(pcRead("SOFT"), "");
  settings.convertToAscii = 0;
  // Received as MacBinary, a 1,000-byte file is estimated at 1000 / 128 + 3.
  settings.transferMethod = 1;
  headlessBegin();
  ttyClear();
  partner.file("Disk/Thousand", std::string(1000, 't'));
  receive("Thousand");
  EXPECT_NE(teletype().find("10 blocks"), std::string::npos) << teletype();
  // The PC side sends its 1,000 bytes as 8 blocks.
  headlessBegin();
  ttyClear();
  pcWrite("K", std::string(1000, 'k'));
  send("K");
  EXPECT_NE(teletype().find("8 blocks"), std::string::npos) << teletype();
}

// Stops the copy at the given block, as Esc would.
int stopAtBlock = 0;
uint32_t shownBlock = 0;
void rememberBlock(uint32_t n) { shownBlock = n; }
int stopWhenReached() { return shownBlock == static_cast<uint32_t>(stopAtBlock); }

TEST_F(CopyOne, EscRemovesThePartialTargetOnEitherSide) {
  link();
  std::string big(40000, 'b');
  partner.file("Disk/Big", big);
  pcWrite("LARGE", big);
  pcWrite("EXISTS", big);
  partner.file("Disk/EXISTS", "old");
  copyHooks.blockStarted = rememberBlock;
  copyHooks.stopRequested = stopWhenReached;
  stopAtBlock = 100;  // past several blocks on the line, within the first PC buffer
  for (const char* name : {"Big", "LARGE", "EXISTS"}) {
    int toPc = std::strcmp(name, "Big") == 0;
    EXPECT_EQ(toPc ? receive(name) : send(name), 0) << name;
    EXPECT_EQ(resultCode, ERR_COPY_ABORTED) << name;
    EXPECT_EQ(shownBlock, 100u) << name;
  }
  EXPECT_EQ(pcNames(), (Strings{"EXISTS", "LARGE"}));
  EXPECT_EQ(macNames(), (Strings{"Big", "EXISTS"}));  // the file it was to replace stays
  EXPECT_EQ(partner.contents("Disk/EXISTS"), "old");
  // ztmac's own hook: a queued Esc is seen at the first block.
  setTeletypeCopyHooks();
  keyboardPushText("x");
  keyboardPush(KEYWORD_ESC);
  EXPECT_EQ(receive("Big"), 0);
  EXPECT_EQ(resultCode, ERR_COPY_ABORTED);
  EXPECT_EQ(keyboardQueued(), 0);
  EXPECT_EQ(pcNames(), (Strings{"EXISTS", "LARGE"}));
}

}  // namespace

namespace {

TEST_F(CopyOne, TheDemoMacBinaryFileArrivesAsItsForks) {
  link();
  fs::copy_file(std::string(ZTMAC_SOURCE_DIR) + "/demo/pc/CHART.BIN", pc + "/CHART.BIN");
  ASSERT_EQ(send("CHART.BIN"), 1) << resultCode;
  EXPECT_EQ(partner.contents("Disk/CHART.BIN").substr(0, 14), "Quarter\tSales\r");
  std::string side = partner.contents("Disk/._CHART.BIN");
  EXPECT_EQ(side.substr(50, 8), "TEXTttxt");
  EXPECT_EQ(side.size(), APPLEDOUBLE_HEADER + 300u);
}

}  // namespace
