// The catalogue of requests, each over a real pseudo-terminal to a partner
// serving a temporary tree, with the PC side played by the test.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "partner/appledouble.h"
#include "partner/macbinary.h"
#include "partner/macfile.h"
#include "partner/names.h"
#include "partner/status.h"
#include "partner_helpers.h"

namespace {

const int STATUS = 0x12;

struct Requests : ::testing::Test {
  TempTree t;
  ServedPartner* p = nullptr;
  std::string logPath;

  void SetUp() override {
    resetPartnerOptions();
    t.folder("Disk");
    t.folder("Disk/Letters");
    t.file("Disk/Letters/Dear John", "Dear John,\r");
    t.folder("Disk/Empty");
    t.file("Disk/Empty/.DS_Store", "");
    t.file("Disk/Short", std::string(100, 's'));
    t.file("Disk/Block", std::string(512, 'b'));
    t.folder("Archive");
    logPath = t.root + "/../" + t.root.substr(t.root.rfind('/') + 1) + ".log";
    start();
  }
  void TearDown() override {
    delete p;
    unlink(logPath.c_str());
    resetPartnerOptions();
  }
  void start() { p = new ServedPartner(t.root, logPath.c_str()); }
  void restart() {
    delete p;
    start();
  }

  Frame ask(int type, const Bytes& data = Bytes()) { return p->pc.exchange(type, data); }
  Frame select(const std::string& name, const char* type = nullptr, const char* creator = nullptr,
               uint16_t date = 0, uint16_t time = 0) {
    return ask(0x00, selectRecord(name, type, creator, date, time));
  }
  // Data byte 0 of an answer, -1 when there is none.
  static int status(const Frame& f) { return f.data.empty() ? -1 : f.data[0]; }
  std::string path() {
    const Frame f = ask(0x08);
    return f.data.size() >= 2 ? textOf(Bytes(f.data.begin() + 2, f.data.end())) : "<none>";
  }
  void enter(const std::string& name) {
    select(name);
    ASSERT_EQ(ask(0x09).type, STATUS) << name;
  }
  // Lists the current folder as the PC does: first, then next until none.
  std::string list(int first = 1) {
    std::string s;
    Frame f = ask(0x00, Bytes{static_cast<uint8_t>(first)});
    while (f.type == 0x00 && f.data.size() > 19) {
      s += recordName(f) + ",";
      f = ask(0x00, Bytes{2});
    }
    EXPECT_EQ(f.type, 0x00);
    EXPECT_EQ(f.data.size(), 19u);
    return s;
  }
  // Writes a file as the PC does: select, open, blocks, close; returns the
  // first non-zero status, or 0.
  int writeFile(const std::string& name, const Bytes& contents, int mode = 1,
                const char* type = nullptr, const char* creator = nullptr, uint16_t date = 0,
                uint16_t time = 0) {
    select(name, type, creator, date, time);
    Frame f = ask(0x01, Bytes{static_cast<uint8_t>(mode)});
    if (status(f) != 0) return status(f);
    for (size_t at = 0; at < contents.size(); at += 512) {
      const size_t n = contents.size() - at < 512 ? contents.size() - at : 512;
      f = ask(0x04, Bytes(contents.begin() + static_cast<long>(at),
                          contents.begin() + static_cast<long>(at + n)));
      if (status(f) != 0) return status(f);
    }
    return status(ask(0x02));
  }
  // Reads a file as the PC does; blocks are appended to out.
  int readFile(const std::string& name, Bytes* out, int mode = 3, int* blocks = nullptr) {
    select(name);
    Frame f = ask(0x01, Bytes{static_cast<uint8_t>(mode)});
    if (status(f) != 0) return status(f);
    int count = 0;
    for (;;) {
      f = ask(0x03);
      if (f.type != 0x03) return 1000 + status(f);
      count++;
      out->insert(out->end(), f.data.begin(), f.data.end());
      if (f.data.size() < 512) break;
    }
    if (blocks) *blocks = count;
    return !out->empty() && out->size() % 512 == 0 ? 0 : status(ask(0x02));
  }
  std::string log() {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

uint16_t dosDate(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
uint16_t dosTime(int h, int m, int s) {
  return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2));
}

// The names beginning with "." in a host folder.
std::string hiddenNames(const std::string& folder) {
  std::string s;
  DIR* d = opendir(folder.c_str());
  while (struct dirent* e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] == '.' && strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
      s += std::string(e->d_name) + " ";
    }
  }
  if (d) closedir(d);
  return s;
}

time_t mtimeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

}  // namespace

TEST_F(Requests, CurrentFolderAndVolumeLevel) {
  Frame f = ask(0x08);
  ASSERT_EQ(f.type, 0x08);
  ASSERT_EQ(f.data.size(), 2u);  // free space, then an empty path
  struct statvfs vfs;
  ASSERT_EQ(statvfs(t.root.c_str(), &vfs), 0);
  const unsigned long long kb = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / 1024;
  EXPECT_EQ(f.data[0] << 8 | f.data[1], kb > 65535 ? 65535 : static_cast<int>(kb));
  EXPECT_EQ(list(), "Archive:,Disk:,");
  EXPECT_EQ(list(3), "Archive:,Disk:,");
  enter("Disk");
  EXPECT_EQ(path(), "Disk:");
  enter("Letters");
  EXPECT_EQ(path(), "Disk:Letters:");
  enter("::");
  EXPECT_EQ(path(), "Disk:");
  EXPECT_EQ(list(), "Block,Empty:,Letters:,Short,");
  f = select("Letters");
  EXPECT_EQ(recordName(f), "Letters:");
  f = select("Block");
  EXPECT_EQ(recordName(f), "Block");
  EXPECT_EQ(recordSize(f), 512u);
  EXPECT_NE(recordDate(f), 0);
  f = select("Nothing here");
  EXPECT_EQ(f.type, 0x00);
  EXPECT_EQ(f.data.size(), 19u);
  // Entering a file or a missing folder fails with the request's own code.
  select("Block");
  EXPECT_EQ(ask(0x09).type, 0x09);
  select("Nothing here");
  EXPECT_EQ(ask(0x09).type, 0x09);
  EXPECT_EQ(path(), "Disk:");
  EXPECT_EQ(ask(0x0A).type, STATUS);
  EXPECT_EQ(path(), "");
  enter("Disk:Letters:");
  EXPECT_EQ(path(), "Disk:Letters:");
  enter("::");
  enter("::");
  EXPECT_EQ(path(), "");
}

TEST_F(Requests, ReadingBlocks) {
  enter("Disk");
  Bytes data;
  int blocks = 0;
  EXPECT_EQ(readFile("Block", &data, 3, &blocks), 0);
  EXPECT_EQ(blocks, 2);  // a full block, then the empty answer
  EXPECT_EQ(textOf(data), std::string(512, 'b'));
  // After the empty answer the file is closed: a further read fails.
  EXPECT_EQ(ask(0x03).type, STATUS);
  data.clear();
  EXPECT_EQ(readFile("Short", &data, 3, &blocks), 0);  // short block, then 02h
  EXPECT_EQ(blocks, 1);
  EXPECT_EQ(data.size(), 100u);
  select("Letters");
  EXPECT_NE(status(ask(0x01, Bytes{3})), 0);  // a folder is no file
  select("Missing");
  EXPECT_NE(status(ask(0x01, Bytes{3})), 0);
  EXPECT_NE(status(ask(0x02)), 0);  // nothing open
  select("Short");
  EXPECT_NE(status(ask(0x01, Bytes{2})), 0);  // no such mode
}

TEST_F(Requests, WritingTakesTheSelectsStampTypeAndCreator) {
  enter("Disk");
  const Bytes contents = bytesOf(std::string(1300, 'w'));
  EXPECT_EQ(
      writeFile("Memo", contents, 1, "TEXT", "MACA", dosDate(1989, 6, 15), dosTime(14, 30, 20)), 0);
  EXPECT_EQ(t.read("Disk/Memo"), textOf(contents));
  Frame f = select("Memo");
  EXPECT_EQ(recordDate(f), dosDate(1989, 6, 15));
  EXPECT_EQ(recordTime(f), dosTime(14, 30, 20));
  EXPECT_EQ(recordSize(f), 1300u);
  const std::string sidecar = t.read("Disk/._Memo");
  ASSERT_EQ(sidecar.size(), 82u);
  EXPECT_EQ(sidecar.substr(50, 8), "TEXTMACA");
  // Replacing keeps type and creator when the select gives none.
  EXPECT_EQ(writeFile("Memo", bytesOf("short")), 0);
  EXPECT_EQ(t.read("Disk/Memo"), "short");
  EXPECT_EQ(t.read("Disk/._Memo").substr(50, 8), "TEXTMACA");
  // Without type, creator or date: no sidecar, the time of writing.
  const time_t before = time(nullptr);
  EXPECT_EQ(writeFile("Plain", Bytes()), 0);
  EXPECT_TRUE(t.exists("Disk/Plain"));
  EXPECT_FALSE(t.exists("Disk/._Plain"));
  EXPECT_GE(mtimeOf(t.path("Disk/Plain")), before - 2);
  // A "/" in the Macintosh name is ":" on the host.
  EXPECT_EQ(writeFile("Q&A/Notes", bytesOf("x")), 0);
  EXPECT_TRUE(t.exists("Disk/Q&A:Notes"));
  EXPECT_EQ(list(), "Block,Empty:,Letters:,Memo,Plain,Q&A/Notes,Short,");
}

// A hidden file of the PC's own (the temporary of a copy that replaces a
// file): made, found by its exact name with its type and creator, renamed
// to a shown name with its sidecar, and deleted; never listed.
TEST_F(Requests, AHiddenFileIsMadeFoundRenamedAndDeletedButNotListed) {
  enter("Disk");
  t.file("Disk/._Short", textOf(Bytes(82, 0)));
  EXPECT_EQ(writeFile(".ztmac-copy-1", bytesOf("new"), 1, "WPPC", "SSIW"), 0);
  EXPECT_EQ(t.read("Disk/.ztmac-copy-1"), "new");
  EXPECT_EQ(list(), "Block,Empty:,Letters:,Short,");
  Frame found = select(".ztmac-copy-1");
  ASSERT_EQ(found.data.size(), 19u + 13);
  EXPECT_EQ(textOf(Bytes(found.data.begin() + 6, found.data.begin() + 14)), "WPPCSSIW");
  EXPECT_EQ(select(".ZTMAC-COPY-1").data.size(), 19u);   // the exact name only
  EXPECT_EQ(select(".ztmac-copy-1:").data.size(), 19u);  // not as a folder
  select("Short");
  EXPECT_EQ(status(ask(0x05)), 0);
  select(".ztmac-copy-1");
  EXPECT_EQ(status(ask(0x0D, selectRecord("Short"))), 0);
  EXPECT_EQ(t.read("Disk/Short"), "new");
  EXPECT_TRUE(t.exists("Disk/._Short"));
  EXPECT_FALSE(t.exists("Disk/.ztmac-copy-1"));
  EXPECT_FALSE(t.exists("Disk/._.ztmac-copy-1"));
  Frame renamed = select("Short");
  EXPECT_EQ(textOf(Bytes(renamed.data.begin() + 6, renamed.data.begin() + 14)), "WPPCSSIW");
  EXPECT_EQ(writeFile(".ztmac-copy-2", bytesOf("x")), 0);
  select(".ztmac-copy-2");
  EXPECT_EQ(status(ask(0x05)), 0);
  EXPECT_FALSE(t.exists("Disk/.ztmac-copy-2"));
  // A host folder may hold two spellings of a name: the hidden file takes
  // the one it replaces, the other stays; a shown file is still refused.
  t.file("Disk/Twin", "twin");
  t.file("Disk/TWIN", "TWIN");
  EXPECT_EQ(writeFile(".ztmac-copy-3", bytesOf("new twin")), 0);
  select("TWIN");
  EXPECT_EQ(status(ask(0x05)), 0);
  select(".ztmac-copy-3");
  EXPECT_EQ(status(ask(0x0D, selectRecord("TWIN"))), 0);
  EXPECT_EQ(t.read("Disk/TWIN"), "new twin");
  EXPECT_EQ(t.read("Disk/Twin"), "twin");
  select("Block");
  EXPECT_NE(status(ask(0x0D, selectRecord("twin"))), 0);
  // Hidden folders stay out of reach.
  t.folder("Disk/.secret");
  EXPECT_EQ(select(".secret").data.size(), 19u);
  EXPECT_NE(status(ask(0x09)), 0);
}

TEST_F(Requests, NewNamesAreCheckedAndNothingIsLeftHalfWritten) {
  enter("Disk");
  EXPECT_EQ(writeFile(std::string(31, 'n'), bytesOf("ok")), 0);
  EXPECT_NE(writeFile(std::string(32, 'n'), bytesOf("no")), 0);
  EXPECT_NE(writeFile("..", bytesOf("no")), 0);
  for (const std::string& name : {std::string("._Short"), std::string(".DS_Store"),
                                  std::string(PARTNER_TEMP_PREFIX) + "1-1", std::string(".")})
    EXPECT_NE(writeFile(name, bytesOf("no")), 0) << name;
  EXPECT_NE(writeFile("Letters", bytesOf("no")), 0);  // a folder
  // An abandoned write leaves the old file as it was, and no temporary.
  select("Short");
  ASSERT_EQ(status(ask(0x01, Bytes{1})), 0);
  ASSERT_EQ(status(ask(0x04, bytesOf("new start"))), 0);
  restart();
  EXPECT_EQ(t.read("Disk/Short"), std::string(100, 's'));
  EXPECT_EQ(list(), "Archive:,Disk:,");
  enter("Disk");
  EXPECT_EQ(list(), "Block,Empty:,Letters:," + std::string(31, 'n') + ",Short,");
  // No temporary or other hidden file is left in the folder.
  EXPECT_EQ(hiddenNames(t.path("Disk")), "");
  // After a failed copy the PC deletes its new target by name: the write
  // still open is given up, and nothing is left behind.
  select("Fresh");
  ASSERT_EQ(status(ask(0x01, Bytes{1})), 0);
  ASSERT_EQ(status(ask(0x04, bytesOf("partial"))), 0);
  EXPECT_EQ(select("Fresh").data.size(), 19u);
  EXPECT_EQ(status(ask(0x05)), 0);
  EXPECT_EQ(hiddenNames(t.path("Disk")), "");
  EXPECT_NE(status(ask(0x02)), 0);  // nothing open any more
  EXPECT_FALSE(t.exists("Disk/Fresh"));
}

TEST_F(Requests, InternationalCharacters) {
  enter("Disk");
  // Code page 437 "Größe" sent with mode 9 is stored in Macintosh Roman.
  const Bytes pc = {'G', 'r', 0x94, 0xE1, 'e', '\r'};
  EXPECT_EQ(writeFile("Intl", pc, 9), 0);
  const Bytes mac = {'G', 'r', 0x9A, 0xA7, 'e', '\r'};
  EXPECT_EQ(bytesOf(t.read("Disk/Intl")), mac);
  Bytes back;
  EXPECT_EQ(readFile("Intl", &back, 11), 0);
  EXPECT_EQ(back, pc);
  back.clear();
  EXPECT_EQ(readFile("Intl", &back, 3), 0);
  EXPECT_EQ(back, mac);
}

TEST_F(Requests, MacBinaryStreams) {
  enter("Disk");
  // A file with a resource fork, as macOS would leave it.
  const std::string data(300, 'd'), rsrc(200, 'r');
  uint8_t finder[FINDER_INFO_SIZE] = {};
  memcpy(finder, "APPLWILD", 8);
  finder[8] = 0x20;
  uint8_t header[APPLEDOUBLE_HEADER];
  buildAppleDouble(finder, 200, header);
  t.file("Disk/App", data);
  t.file("Disk/._App", std::string(reinterpret_cast<char*>(header), sizeof header) + rsrc);
  Bytes stream;
  EXPECT_EQ(readFile("App", &stream, 7), 0);
  ASSERT_EQ(stream.size(), 128u + 384 + 256);
  MacFileInfo info;
  ASSERT_EQ(decodeMacBinaryHeader(stream.data(), &info), 1);
  EXPECT_EQ((stream[124] << 8 | stream[125]), macBinaryCrc(stream.data(), 124));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name), info.nameLength), "App");
  EXPECT_EQ(memcmp(info.finderInfo, "APPLWILD", 8), 0);
  EXPECT_EQ(info.finderInfo[8], 0x20);
  EXPECT_EQ(info.dataLength, 300u);
  EXPECT_EQ(info.resourceLength, 200u);
  EXPECT_EQ(textOf(Bytes(stream.begin() + 128, stream.begin() + 428)), data);
  EXPECT_EQ(Bytes(stream.begin() + 428, stream.begin() + 512), Bytes(84, 0));
  EXPECT_EQ(textOf(Bytes(stream.begin() + 512, stream.begin() + 712)), rsrc);
  // Written back under another name, it is split into the same forks.
  EXPECT_EQ(writeFile("Copy", stream, 5), 0);
  EXPECT_EQ(t.read("Disk/Copy"), data);
  const std::string side = t.read("Disk/._Copy");
  ASSERT_EQ(side.size(), 82u + 200);
  EXPECT_EQ(side.substr(50, 8), "APPLWILD");
  EXPECT_EQ(side.substr(82), rsrc);
  EXPECT_EQ(mtimeOf(t.path("Disk/Copy")), mtimeOf(t.path("Disk/App")));
  // A bad header is a write error, and nothing is stored.
  Bytes bad = stream;
  bad[1] = 0;
  select("Broken");
  ASSERT_EQ(status(ask(0x01, Bytes{5})), 0);
  EXPECT_NE(status(ask(0x04, Bytes(bad.begin(), bad.begin() + 512))), 0);
  EXPECT_NE(status(ask(0x02)), 0);
  EXPECT_FALSE(t.exists("Disk/Broken"));
  // A stream that ends before its forks do is refused at the close.
  EXPECT_NE(writeFile("Cut", Bytes(stream.begin(), stream.begin() + 512), 5), 0);
  EXPECT_FALSE(t.exists("Disk/Cut"));
  // A plain file goes as a stream with no resource fork.
  stream.clear();
  EXPECT_EQ(readFile("Short", &stream, 7), 0);
  ASSERT_EQ(stream.size(), 256u);
  ASSERT_EQ(decodeMacBinaryHeader(stream.data(), &info), 1);
  EXPECT_EQ(info.resourceLength, 0u);
}

TEST_F(Requests, DeleteAndEject) {
  enter("Disk");
  t.file("Disk/._Short", textOf(Bytes(82, 0)));
  select("Short");
  EXPECT_EQ(status(ask(0x05)), 0);
  EXPECT_FALSE(t.exists("Disk/Short"));
  EXPECT_FALSE(t.exists("Disk/._Short"));
  select("Letters");
  EXPECT_NE(status(ask(0x05)), 0);  // not empty
  EXPECT_TRUE(t.exists("Disk/Letters/Dear John"));
  // An empty folder goes even when it is the current one (a tree scan
  // leaves the partner in the last folder it listed): then its parent is.
  enter("Empty");
  select("Disk:Empty:");
  EXPECT_EQ(status(ask(0x05)), 0);  // only Finder leftovers in it
  EXPECT_FALSE(t.exists("Disk/Empty"));
  EXPECT_EQ(path(), "Disk:");
  select("Gone");
  EXPECT_NE(status(ask(0x05)), 0);
  // At the volume level a delete ejects: hidden, nothing removed. A file
  // open on another volume stays open.
  select("Block");
  ASSERT_EQ(status(ask(0x01, Bytes{3})), 0);
  EXPECT_EQ(ask(0x0A).type, STATUS);
  select("Archive");
  EXPECT_EQ(status(ask(0x05)), 0);
  EXPECT_EQ(ask(0x03).data.size(), 512u);
  select("Disk");
  EXPECT_EQ(status(ask(0x05)), 0);
  EXPECT_EQ(ask(0x03).type, STATUS);  // its file went with it
  EXPECT_EQ(list(), "");
  EXPECT_TRUE(t.exists("Disk/Letters/Dear John"));
  EXPECT_TRUE(t.exists("Archive"));
  EXPECT_EQ(select("Disk:Letters").data.size(), 19u);
  select("Disk");
  EXPECT_EQ(ask(0x09).type, 0x09);
}

TEST_F(Requests, MakeFolderAndRename) {
  enter("Disk");
  select("Projects");
  Frame f = ask(0x0B);
  EXPECT_EQ(f.type, STATUS);
  EXPECT_EQ(status(f), 0);
  struct stat st;
  EXPECT_EQ(stat(t.path("Disk/Projects").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  select("Projects");
  EXPECT_NE(status(ask(0x0B)), 0);  // exists
  select(std::string(32, 'p'));
  EXPECT_NE(status(ask(0x0B)), 0);
  // Rename a file together with its sidecar.
  t.file("Disk/._Short", textOf(Bytes(82, 0)));
  select("Short");
  EXPECT_EQ(status(ask(0x0D, selectRecord("Tall/Thin"))), 0);
  EXPECT_TRUE(t.exists("Disk/Tall:Thin"));
  EXPECT_TRUE(t.exists("Disk/._Tall:Thin"));
  EXPECT_FALSE(t.exists("Disk/._Short"));
  // A stray sidecar under the new name does not dress a file that has none.
  t.file("Disk/._Stray", textOf(Bytes(82, 1)));
  select("Block");
  EXPECT_EQ(status(ask(0x0D, selectRecord("Stray"))), 0);
  EXPECT_FALSE(t.exists("Disk/._Stray"));
  select("Stray");
  EXPECT_EQ(status(ask(0x0D, selectRecord("Block"))), 0);
  select("Tall/Thin");
  EXPECT_NE(status(ask(0x0D, selectRecord("Block"))), 0);  // taken
  select("Tall/Thin");
  EXPECT_NE(status(ask(0x0D, selectRecord(std::string(32, 'x')))), 0);
  select("Tall/Thin");
  EXPECT_NE(status(ask(0x0D, selectRecord(".hidden"))), 0);
  select("Nothing");
  EXPECT_NE(status(ask(0x0D, selectRecord("Something"))), 0);
  select("Tall/Thin");
  EXPECT_EQ(status(ask(0x0D, selectRecord("tall/thin"))), 0);  // a change of case
  EXPECT_TRUE(t.exists("Disk/tall:thin"));
  // Renaming the folder one is in keeps the current path right.
  enter("Letters");
  select("Disk:Letters");
  EXPECT_EQ(status(ask(0x0D, selectRecord("Mail:"))), 0);
  EXPECT_EQ(path(), "Disk:Mail:");
  EXPECT_EQ(list(), "Dear John,");
}

TEST_F(Requests, FullAndLockedVolumes) {
  restart();
  delete p;
  p = nullptr;
  partnerOptions.fullVolume = 1;
  start();
  Frame f = ask(0x08);
  ASSERT_EQ(f.data.size(), 2u);
  EXPECT_EQ(f.data[0] | f.data[1], 0);
  enter("Disk");
  EXPECT_NE(writeFile("New", bytesOf("data")), 0);
  EXPECT_FALSE(t.exists("Disk/New"));
  delete p;
  p = nullptr;
  partnerOptions.fullVolume = 0;
  partnerOptions.refuseWrites = 1;
  start();
  enter("Disk");
  EXPECT_NE(writeFile("New", bytesOf("data")), 0);
  select("Short");
  EXPECT_NE(status(ask(0x05)), 0);
  select("Short");
  EXPECT_NE(status(ask(0x0D, selectRecord("Long"))), 0);
  select("Folder");
  EXPECT_NE(status(ask(0x0B)), 0);
  EXPECT_TRUE(t.exists("Disk/Short"));
  Bytes data;
  EXPECT_EQ(readFile("Short", &data), 0);  // reading still works
}

TEST_F(Requests, UnknownAndMalformedRequestsGetAStatus) {
  const Bytes cases[] = {Bytes(), Bytes{9}, Bytes{0}, bytesOf(std::string(5, 0))};
  for (const Bytes& c : cases) {
    const Frame f = ask(0x00, c);
    EXPECT_EQ(f.type, STATUS);
    EXPECT_NE(status(f), 0);
  }
  for (int code : {0x06, 0x07, 0x0C, 0x0E, 0x12, 0x7F, 0xFF}) {
    const Frame f = ask(code, bytesOf("junk"));
    EXPECT_EQ(f.type, STATUS) << code;
    EXPECT_NE(status(f), 0) << code;
  }
  EXPECT_NE(status(ask(0x01)), 0);                // open with no mode and nothing selected
  EXPECT_NE(status(ask(0x04, bytesOf("x"))), 0);  // nothing open
  EXPECT_EQ(ask(0x08).type, 0x08);                // still serving
}

TEST_F(Requests, LogHasOneLinePerRequest) {
  ask(0x08);
  enter("Disk");
  select("Nothing");
  Bytes data;
  readFile("Short", &data);
  ask(0x77);
  delete p;
  p = nullptr;
  const std::string want =
      "08 - ok\n"
      "00 0 ok Disk\n"
      "09 - ok Disk\n"
      "00 0 none Nothing\n"
      "00 0 ok Short\n"
      "01 3 ok Short\n"
      "03 100 ok\n"
      "02 - ok\n"
      "77 - err=50\n";
  std::string got;
  std::istringstream lines(log());
  for (std::string line; std::getline(lines, line);) {
    if (line[0] != '#') got += line + "\n";
  }
  EXPECT_EQ(got, want);
}

TEST_F(Requests, LockedFilesAreKeptAsOnTheMacintosh) {
  enter("Disk");
  ASSERT_EQ(chmod(t.path("Disk/Short").c_str(), 0444), 0);
  EXPECT_NE(writeFile("Short", bytesOf("replaced")), 0);
  select("Short");
  EXPECT_NE(status(ask(0x05)), 0);
  select("Short");
  EXPECT_NE(status(ask(0x0D, selectRecord("Other name"))), 0);
  EXPECT_EQ(t.read("Disk/Short"), std::string(100, 's'));
  Bytes stream;
  EXPECT_EQ(readFile("Short", &stream, 7), 0);
  ASSERT_EQ(stream.size(), 256u);
  EXPECT_EQ(stream[81], 1);  // sent as locked
  // A stream that arrives locked is stored locked.
  EXPECT_EQ(writeFile("Locked copy", stream, 5), 0);
  struct stat st;
  ASSERT_EQ(stat(t.path("Disk/Locked copy").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(t.read("Disk/Locked copy"), std::string(100, 's'));
}

TEST_F(Requests, AReplacedFileKeepsItsPermissionsButNoSetIdOrStickyBit) {
  enter("Disk");
  struct Case {
    unsigned before, after;
  } cases[] = {{04755, 0755}, {02750, 0750}, {01644, 0644}, {06777, 0777}, {0600, 0600}};
  for (const Case& c : cases) {
    t.file("Disk/Tool", "old");
    ASSERT_EQ(chmod(t.path("Disk/Tool").c_str(), c.before), 0);
    for (int mode : {1, 5}) {
      Bytes stream;
      if (mode == 5) {
        ASSERT_EQ(readFile("Short", &stream, 7), 0);
      } else {
        stream = bytesOf("new");
      }
      EXPECT_EQ(writeFile("Tool", stream, mode), 0);
      struct stat st;
      ASSERT_EQ(stat(t.path("Disk/Tool").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before << " mode " << mode;
      ASSERT_EQ(chmod(t.path("Disk/Tool").c_str(), c.before), 0);
    }
  }
}

TEST_F(Requests, AResourceForkOfTwoGigabytesIsRefusedAsMacBinary) {
  enter("Disk");
  // A sidecar whose resource fork is 2 GiB long (sparse), which a MacBinary
  // header's 31-bit fork length cannot describe.
  uint8_t finder[FINDER_INFO_SIZE] = {};
  uint8_t header[APPLEDOUBLE_HEADER];
  for (uint32_t length : {0x7FFFFF80u, 0x80000000u, 0xFFFFFFFFu}) {
    buildAppleDouble(finder, length, header);
    t.file("Disk/Huge", "data");
    t.file("Disk/._Huge", std::string(reinterpret_cast<char*>(header), sizeof header));
    ASSERT_EQ(
        truncate(t.path("Disk/._Huge").c_str(), APPLEDOUBLE_HEADER + static_cast<off_t>(length)),
        0);
    select("Huge");
    const int opened = status(ask(0x01, Bytes{7}));
    if (length < 0x80000000u) {
      EXPECT_EQ(opened, 0) << length;
      Frame f = ask(0x03);
      ASSERT_EQ(f.type, 0x03);
      MacFileInfo info;
      ASSERT_EQ(decodeMacBinaryHeader(f.data.data(), &info), 1);
      EXPECT_EQ(info.resourceLength, length);
      ask(0x02);
    } else {
      EXPECT_EQ(opened, MAC_PARAMETER) << length;
      EXPECT_NE(status(ask(0x03)), 0) << "nothing was opened";
    }
    // The data fork alone still travels.
    Bytes plain;
    EXPECT_EQ(readFile("Huge", &plain, 3), 0);
    EXPECT_EQ(textOf(plain), "data");
  }
}

TEST_F(Requests, EntriesNotShownAreNeitherCreatedOverNorReplaced) {
  // Under a name the PC writes: a link into the volume, a link out of the
  // root, a dangling link and a FIFO. The select finds nothing, and no
  // create, make-folder or rename may then put anything in their place.
  TempTree outside;
  outside.file("secret", "keep");
  ASSERT_EQ(symlink("Short", t.path("Disk/Inner").c_str()), 0);
  ASSERT_EQ(symlink(outside.path("secret").c_str(), t.path("Disk/Outer").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", t.path("Disk/Dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(t.path("Disk/Pipe").c_str(), 0644), 0);
  struct Case {
    const char* name;
    mode_t type;
  } cases[] = {{"Inner", S_IFLNK}, {"Outer", S_IFLNK}, {"Dangling", S_IFLNK}, {"Pipe", S_IFIFO}};
  enter("Disk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(select(c.name).data.size(), 19u);
    EXPECT_EQ(writeFile(c.name, bytesOf("new")), 48);
    EXPECT_EQ(writeFile(c.name, Bytes(), 5), 48);  // as MacBinary
    select(c.name);
    EXPECT_EQ(status(ask(0x0B)), 48);
    select("Block");
    EXPECT_EQ(status(ask(0x0D, selectRecord(c.name))), 48);
    struct stat st;
    ASSERT_EQ(lstat(t.path(std::string("Disk/") + c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
  }
  char target[64] = {};
  ASSERT_GT(readlink(t.path("Disk/Inner").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "Short");
  EXPECT_EQ(outside.read("secret"), "keep");
  EXPECT_EQ(t.read("Disk/Short"), std::string(100, 's'));
  EXPECT_EQ(t.read("Disk/Block"), std::string(512, 'b'));
  EXPECT_EQ(hiddenNames(t.path("Disk")), "");
  EXPECT_EQ(list(), "Block,Empty:,Letters:,Short,");
}
