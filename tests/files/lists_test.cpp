#include "files/lists.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "files/log.h"
#include "files/sorting.h"
#include "link/packet.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/criticalerror.h"
#include "screen/mainscreen.h"
#include "screen/prompts.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// The data field of an entry answer: item record header, then the name.
std::vector<uint8_t> entryAnswer(const std::string &name, uint32_t size, uint16_t date,
                                 uint16_t time) {
  std::vector<uint8_t> data(19, 0);
  data[2] = static_cast<uint8_t>(size >> 24);
  data[3] = static_cast<uint8_t>(size >> 16);
  data[4] = static_cast<uint8_t>(size >> 8);
  data[5] = static_cast<uint8_t>(size);
  data[14] = static_cast<uint8_t>(date >> 8);
  data[15] = static_cast<uint8_t>(date);
  data[16] = static_cast<uint8_t>(time >> 8);
  data[17] = static_cast<uint8_t>(time);
  data.insert(data.end(), name.begin(), name.end());
  return data;
}

// The data as the entry answer in answerFrame, announcing length bytes.
void receiveAnswer(const std::vector<uint8_t> &data, int length) {
  answerFrame.type = 0;
  answerFrame.length[0] = static_cast<uint8_t>(length >> 8);
  answerFrame.length[1] = static_cast<uint8_t>(length);
  std::memcpy(answerFrame.data, data.data(), data.size());
}

int take(const std::vector<uint8_t> &data, int volumeLevel, MacEntry *entry) {
  receiveAnswer(data, static_cast<int>(data.size()));
  return takeMacEntry(volumeLevel, entry);
}

TEST(TakeMacEntry, ReadsTheItemRecord) {
  std::vector<uint8_t> data = entryAnswer("Read Me", 0x01020304, 0x1234, 0x5678);
  MacEntry entry;
  std::memset(&entry, 0x55, sizeof entry);
  ASSERT_EQ(take(data, 0, &entry), 1);
  EXPECT_STREQ(entry.name, "Read Me");
  EXPECT_EQ(+entry.size, 0x01020304u);
  EXPECT_EQ(+entry.date, 0x1234);
  EXPECT_EQ(+entry.time, 0x5678);
  EXPECT_EQ(entry.kind, 'e');  // the last character of the name
  EXPECT_EQ(+entry.tagged, 0);
}

TEST(TakeMacEntry, FolderMarkBecomesVolumeAtVolumeLevel) {
  std::vector<uint8_t> data = entryAnswer("Hard Disk:", 0, 0, 0);
  MacEntry entry;
  ASSERT_EQ(take(data, 1, &entry), 1);
  EXPECT_EQ(entry.kind, '!');
  ASSERT_EQ(take(data, 0, &entry), 1);
  EXPECT_EQ(entry.kind, ':');
  EXPECT_STREQ(entry.name, "Hard Disk:");
}

// Only at volume level can an entry be a volume: inside one, a file whose
// name ends with "!" stays a file.
TEST(TakeMacEntry, ANameEndingWithABangIsAFileInsideAVolume) {
  std::vector<uint8_t> data = entryAnswer("Read me!", 5, 0, 0);
  MacEntry entry;
  ASSERT_EQ(take(data, 0, &entry), 1);
  EXPECT_NE(entry.kind, KIND_VOLUME);
  EXPECT_NE(entry.kind, KIND_FOLDER);
  EXPECT_STREQ(entry.name, "Read me!");
}

TEST(TakeMacEntry, LongNamesAreCutTo63) {
  std::string name(80, 'n');
  std::vector<uint8_t> data = entryAnswer(name, 1, 0, 0);
  MacEntry entry;
  ASSERT_EQ(take(data, 0, &entry), 1);
  EXPECT_EQ(std::strlen(entry.name), 63u);
  EXPECT_EQ(std::string(entry.name), name.substr(0, 63));
}

TEST(TakeMacEntry, AnswersWithoutNameEndTheList) {
  std::vector<uint8_t> data = entryAnswer("", 0, 0, 0);
  MacEntry entry;
  std::memset(&entry, 0x55, sizeof entry);
  for (int length : {19, 18, 0}) {
    receiveAnswer(data, length);
    EXPECT_EQ(takeMacEntry(0, &entry), 0) << length;
  }
  EXPECT_EQ(+entry.size, 0x55555555u);  // left unchanged
}

TEST(FreeSpace, ProductOfTheThreeFigures) {
  EXPECT_EQ(freeSpaceBytes(4, 512, 100), 204800u);
  // More than 32767 clusters: the counts are unsigned.
  EXPECT_EQ(freeSpaceBytes(8, 512, 40000), 163840000u);
  EXPECT_EQ(freeSpaceBytes(1, 512, 65535), 33553920u);
  EXPECT_EQ(freeSpaceBytes(0, 512, 65535), 0u);
  // A product beyond 32 bits stays at the largest figure instead of wrapping.
  EXPECT_EQ(freeSpaceBytes(256, 512, 65535), 0xFFFFFFFFu);
}

// --- The PC side on real folders ---------------------------------------------

void writeFile(const fs::path &p, const std::string &text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Drive C: is a temporary folder holding WORK (two files, a directory SUB)
// and ROOT.TXT; B: is another folder with one file. The program stands in
// C:\WORK. Headless screen and keys.
class PcList : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "pclist");
    root = tempDrive.root;
    fs::create_directories(root / "c" / "WORK" / "SUB");
    fs::create_directories(root / "b");
    writeFile(root / "c" / "ROOT.TXT", "root");
    writeFile(root / "c" / "WORK" / "README.TXT", "hello!");
    writeFile(root / "c" / "WORK" / "AUTOEXEC.BAT", "@echo off");
    writeFile(root / "b" / "FLOPPY.DAT", "x");
    tempDriveMap(&tempDrive, 'C', root / "c");
    tempDriveMap(&tempDrive, 'B', root / "b");
    tempDriveEnter(root / "c" / "WORK");
    dosClearInjectedErrors();
    headlessBegin();
    ASSERT_EQ(allocateBuffers(), 1);
    installCriticalHandler();
    criticalErrorFlag = 0;
    settingsSaved = settings;
    settings.sortBy = 0;
    activePane = previousPane = PC_PANE;
    barIndex = previousBarIndex = 0;
    for (int pane = 0; pane < 2; pane++) paneTop[pane] = paneCount[pane] = paneSavedBar[pane] = 0;
    resultCode = 0;
    linkUp = 0;
  }
  void TearDown() override {
    removeCriticalHandler();
    dosClearInjectedErrors();
    settings = settingsSaved;
    tempDriveRemove(&tempDrive);
  }
  // The names of the PC table, in order.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < paneCount[PC_PANE]; i++) out.push_back(pcEntries[i].name);
    return out;
  }
  static std::string here() {
    char dir[PATH_BYTES];
    if (!dosGetCurrentDir(0, dir, sizeof dir)) return "?";
    return std::string(1, static_cast<char>('A' + dosCurrentDrive())) + ":\\" + dir;
  }
  TempDrive tempDrive;
  fs::path root;
  SettingsBlock settingsSaved;
};

TEST_F(PcList, SubdirectoryListsDotEntriesAsDirectoriesFirst) {
  pcEntries[0].tagged = 1;
  paneTop[PC_PANE] = 3;
  paneSavedBar[PC_PANE] = barIndex = 2;
  char path[] = "";
  ASSERT_EQ(listPcDirectory(path), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "SUB", "AUTOEXEC.BAT", "README.TXT"}));
  for (int i = 0; i < 3; i++) EXPECT_EQ(pcEntries[i].attr, ATTR_DIRECTORY) << i;
  EXPECT_EQ(+pcEntries[4].size, 6u);
  EXPECT_EQ(+pcEntries[0].tagged, 0);
  EXPECT_EQ(paneTop[PC_PANE], 0);
  EXPECT_EQ(paneSavedBar[PC_PANE], 0);
  EXPECT_EQ(barIndex, 0);
  EXPECT_GT(pcFreeBytes, 0u);
}

// The table holds 512 entries, "." and ".." among them; the entries beyond
// are counted, and the message row says how many are listed of how many.
TEST_F(PcList, OnlyTheFirst512EntriesAreLoadedAndTheRestCounted) {
  struct Case {
    int files;
    int leftOut;
    const char *message;  // empty: none
  } cases[] = {{510, 0, ""},
               {511, 1, " 512 of 513 entries listed"},
               {600, 90, " 512 of 602 entries listed"}};
  settings.sortBy = 4;
  for (const Case &c : cases) {
    std::string folder = "MANY" + std::to_string(c.files);
    fs::create_directories(root / "c" / folder);
    for (int i = 0; i < c.files; i++) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.TXT", i);
      writeFile(root / "c" / folder / name, "");
    }
    std::string path = "\\" + folder;
    ASSERT_EQ(listPcDirectory(path.data()), 1);
    EXPECT_EQ(paneCount[PC_PANE], 512) << c.files;
    EXPECT_EQ(paneLeftOut[PC_PANE], c.leftOut) << c.files;
    EXPECT_EQ(here(), "C:\\" + folder);
    headlessBegin();
    activePane = PC_PANE;
    drawMessageLine();
    std::string row = headlessRowText(23);
    EXPECT_EQ(row.find("entries listed") != std::string::npos, c.message[0] != '\0') << row;
    EXPECT_NE(row.find(c.message), std::string::npos) << row;
  }
  char small[] = "\\";
  ASSERT_EQ(listPcDirectory(small), 1);
  EXPECT_EQ(paneLeftOut[PC_PANE], 0);
}

TEST_F(PcList, AnEmptyRootListsNothing) {
  fs::create_directories(root / "empty");
  setenv("ZTMAC_DRIVE_E", (root / "empty").c_str(), 1);
  dosInitDrives();
  paneCount[PC_PANE] = 3;
  char path[] = "E:";
  EXPECT_EQ(listPcDirectory(path), 0);
  EXPECT_EQ(paneCount[PC_PANE], 0);
  unsetenv("ZTMAC_DRIVE_E");
}

// Paths that must fail with 14 on the message line, leaving the table, the
// bar and the current drive and directory as they were.
TEST_F(PcList, RefusedPathsChangeNothing) {
  char start[] = "";
  ASSERT_EQ(listPcDirectory(start), 1);
  paneTop[PC_PANE] = 1;
  barIndex = 2;
  for (const char *refused : {"H:", "h:\\work", "Z:", "NOPE", "B:\\NOPE", "D:"}) {
    char path[64];
    std::strcpy(path, refused);
    headlessBegin();
    keyboardPushText(" ");
    resultCode = 0;
    EXPECT_EQ(listPcDirectory(path), 0) << refused;
    EXPECT_EQ(resultCode, ERR_NO_DIRECTORY) << refused;
    EXPECT_NE(headlessRowText(23).find("Directory/Folder does not exist."), std::string::npos)
        << refused;
    EXPECT_EQ(here(), "C:\\WORK") << refused;
    EXPECT_EQ(paneCount[PC_PANE], 5) << refused;
    EXPECT_EQ(paneTop[PC_PANE], 1) << refused;
    EXPECT_EQ(barIndex, 2) << refused;
  }
}

TEST_F(PcList, DrivesAndPathsThatAreAccepted) {
  struct Case {
    const char *path;
    const char *then;
  } cases[] = {
      {"", "C:\\WORK"},
      {"sub", "C:\\WORK\\SUB"},
      {"..", "C:\\WORK"},
      {"\\", "C:\\"},
      {"b:", "B:\\"},
      {"c:", "C:\\"},
      {"C:\\work\\sub", "C:\\WORK\\SUB"},
  };
  for (const Case &c : cases) {
    char path[64];
    std::strcpy(path, c.path);
    EXPECT_EQ(changePcDirectory(path), 1) << c.path;
    EXPECT_EQ(here(), c.then) << c.path;
  }
  EXPECT_EQ(headlessBeeps(), 0);
}

// Host paths keep the case of their names (two folders may differ only in
// it); an absolute one selects the drive that holds it. One outside every
// drive, or missing, is refused.
TEST_F(PcList, HostPathsKeepTheirCase) {
  fs::create_directories(root / "c" / "WORK" / "Old Notes" / "Late");
  fs::create_directories(root / "c" / "WORK" / "old notes");
  fs::create_directories(root / "b" / "Letters");
  struct Case {
    std::string path;
    const char *then;
  } cases[] = {
      {(root / "c" / "WORK" / "old notes").string(), "C:\\WORK\\OLDNOT~2"},
      {(root / "c" / "WORK" / "Old Notes").string(), "C:\\WORK\\OLDNOT~1"},
      {"Late/", "C:\\WORK\\OLDNOT~1\\LATE"},
      {"../../old notes/", "C:\\WORK\\OLDNOT~2"},
      {(root / "b" / "Letters").string(), "B:\\LETTERS"},
      {(root / "c" / "WORK" / "Old Notes" / "Late" / "..").string(), "C:\\WORK\\OLDNOT~1"},
  };
  for (const Case &c : cases) {
    char path[PATH_BYTES];
    std::strcpy(path, c.path.c_str());
    EXPECT_EQ(changePcDirectory(path), 1) << c.path;
    EXPECT_EQ(here(), c.then) << c.path;
  }
  for (const fs::path &refused :
       {root, root / "c" / "WORK" / "Missing", fs::path("Late/Missing")}) {
    char path[PATH_BYTES];
    std::strcpy(path, refused.c_str());
    keyboardPushText(" ");
    resultCode = 0;
    EXPECT_EQ(changePcDirectory(path), 0) << refused;
    EXPECT_EQ(resultCode, ERR_NO_DIRECTORY) << refused;
    EXPECT_EQ(here(), "C:\\WORK\\OLDNOT~1") << refused;
  }
}

// A drive whose disk is not ready: the box appears, Abort fails the change
// with 14.
TEST_F(PcList, CriticalErrorOnTheDriveIsReportedAs14) {
  dosInjectCriticalError(1, DOS_CRIT_NOT_READY, -1);
  keyboardPushText("a ");
  char path[] = "B:\\";
  EXPECT_EQ(changePcDirectory(path), 0);
  EXPECT_EQ(resultCode, ERR_NO_DIRECTORY);
  EXPECT_EQ(criticalAnswer, DOS_ANSWER_FAIL);
  EXPECT_EQ(criticalErrorFlag, 0);
  EXPECT_EQ(dosCurrentDrive(), 2);
}

// A drive given alone whose disk is not ready: one box, answered Abort; the
// Log fails with 14 and the previous drive, directory and list stay.
TEST_F(PcList, ANotReadyDriveAbortedKeepsThePreviousOne) {
  char start[] = "";
  logPcDirectory(start);
  std::vector<std::string> before = names();
  uint32_t freeBefore = pcFreeBytes;
  dosInjectCriticalError(1, DOS_CRIT_NOT_READY, -1);
  keyboardPushText("a ");  // the box's answer, then the key the error waits for
  char drive[] = "B:";
  logPcDirectory(drive);
  EXPECT_EQ(resultCode, ERR_NO_DIRECTORY);
  EXPECT_EQ(keyboardQueued(), 0);
  EXPECT_EQ(dosCurrentDrive(), 2);
  EXPECT_EQ(std::string(pcDirectory), "C:\\WORK");
  EXPECT_EQ(names(), before);
  EXPECT_EQ(pcFreeBytes, freeBefore);
  EXPECT_NE(headlessRowText(23).find("Directory/Folder does not exist."), std::string::npos);
}

// 27 folders of 8 characters below C:\WORK still fit "C:\" and 252
// characters; the 28th would not: the Log is refused and nothing changes.
TEST_F(PcList, ADirectoryTooDeepToShowIsRefused) {
  const std::string level = "DDDDDDDD";
  fs::path deep = root / "c" / "WORK";
  std::string path;
  for (int i = 0; i < 28; i++) {
    deep /= level;
    if (i < 27) path += (i ? "\\" : "") + level;
  }
  fs::create_directories(deep);
  logPcDirectory(path.data());
  ASSERT_EQ(resultCode, RESULT_OK);
  const std::string shown = "C:\\WORK\\" + path;
  ASSERT_EQ(std::string(pcDirectory), shown);
  ASSERT_EQ(shown.size(), 3u + 4 + 27 * 9);
  keyboardPushText(" ");
  char deeper[] = "DDDDDDDD";
  logPcDirectory(deeper);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(std::string(pcDirectory), shown);
  EXPECT_EQ(here(), shown);
  EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "DDDDDDDD"}));
}

// A directory that has gone when the pane is reloaded is reported, not shown
// as an empty one.
TEST_F(PcList, AVanishedDirectoryIsReportedOnReload) {
  char sub[] = "SUB";
  logPcDirectory(sub);
  ASSERT_EQ(std::string(pcDirectory), "C:\\WORK\\SUB");
  fs::remove(root / "c" / "WORK" / "SUB");
  keyboardPushText(" ");
  reloadPane(PC_PANE);
  EXPECT_EQ(resultCode, ERR_NO_DIRECTORY);
  EXPECT_EQ(keyboardQueued(), 0);
  EXPECT_NE(headlessRowText(23).find("Directory/Folder does not exist."), std::string::npos);
}

// Sizes of 2 GiB and more sort after the small ones (sparse files); one of
// 4 GiB or more stays at the largest figure instead of wrapping round.
TEST_F(PcList, LargeFilesSortBySizeAsUnsigned) {
  fs::path work = root / "c" / "WORK";
  writeFile(work / "EMPTY.TXT", "");
  writeFile(work / "BIG.DAT", "");
  fs::resize_file(work / "BIG.DAT", 3000000000ull);
  writeFile(work / "HUGE.DAT", "");
  fs::resize_file(work / "HUGE.DAT", 5ull << 30);
  settings.sortBy = SORT_SIZE;
  char start[] = "";
  ASSERT_EQ(listPcDirectory(start), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "SUB", "EMPTY.TXT", "README.TXT",
                                               "AUTOEXEC.BAT", "BIG.DAT", "HUGE.DAT"}));
  EXPECT_EQ(+pcEntries[6].size, 3000000000u);
  EXPECT_EQ(+pcEntries[7].size, 0xFFFFFFFFu);
}

TEST_F(PcList, FreeSpaceOfAnUnmappedDriveIsZero) {
  pcFreeBytes = 77;
  queryPcFreeSpace(8);
  EXPECT_EQ(pcFreeBytes, 0u);
  queryPcFreeSpace(0);
  EXPECT_GT(pcFreeBytes, 0u);
}

// --- Log on the PC pane --------------------------------------------------------

TEST_F(PcList, LogOffersTheDirectoryUnderTheBar) {
  char start[] = "";
  logPcDirectory(start);
  EXPECT_EQ(std::string(pcDirectory), "C:\\WORK");
  struct Case {
    int bar;
    const char *offered;
  } cases[] = {{2, "SUB"}, {1, ".."}, {3, ""}};
  for (const Case &c : cases) {
    barIndex = static_cast<int16_t>(c.bar);
    headlessBegin();
    keyboardPush(KEYWORD_ESC);
    logCommand();
    EXPECT_EQ(headlessRowText(23).substr(0, 9 + std::strlen(c.offered)),
              std::string("Log to: ") + c.offered + " ")
        << c.bar;
    EXPECT_EQ(here(), "C:\\WORK");
  }
  barIndex = 2;
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(pcDirectory), "C:\\WORK\\SUB");
  EXPECT_EQ(names(), (std::vector<std::string>{".", ".."}));
  EXPECT_NE(headlessRowText(22).find("C:\\WORK\\SUB"), std::string::npos);
}

TEST_F(PcList, LogDotGoesToTheRootAndARefusedDriveStays) {
  char start[] = "";
  logPcDirectory(start);
  keyboardPushText(".");
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(pcDirectory), "C:\\");
  EXPECT_EQ(names(), (std::vector<std::string>{"WORK", "ROOT.TXT"}));
  EXPECT_EQ(headlessRowText(2).substr(2, 4), "WORK");
  keyboardPushText("h:");
  keyboardPush(KEYWORD_ENTER);
  keyboardPushText(" ");
  logCommand();
  EXPECT_EQ(resultCode, ERR_NO_DIRECTORY);
  EXPECT_EQ(std::string(pcDirectory), "C:\\");
  EXPECT_EQ(paneCount[PC_PANE], 2);
}

TEST_F(PcList, ReloadKeepsTheWindowOfTheActivePane) {
  char start[] = "";
  logPcDirectory(start);
  paneTop[PC_PANE] = 1;
  barIndex = 3;
  writeFile(root / "c" / "WORK" / "ZNEW.TXT", "new");
  reloadPane(PC_PANE);
  EXPECT_EQ(paneCount[PC_PANE], 6);
  EXPECT_EQ(paneTop[PC_PANE], 1);
  EXPECT_EQ(barIndex, 3);
  EXPECT_EQ(headlessRowText(2).substr(2, 3), ".. ");
}

}  // namespace
