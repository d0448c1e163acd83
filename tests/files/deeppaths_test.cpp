// Paths that do not fit what the panes keep: a Macintosh folder path past
// the 255 characters of macPath, a DOS path past pcDirectory. Each is
// refused whole with "Path or name too long!", before anything is sent or
// entered, so that the path row always names the folder listed; against the
// real macpartner and real deep folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../link/partner_link.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/erase.h"
#include "files/lists.h"
#include "files/log.h"
#include "files/paneside.h"
#include "files/tree.h"
#include "link/linkcheck.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/prompts.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

constexpr KeyCode KEY_WORD_END = 0x4F00;

TEST(MacFolderPath, TheWholePathOrNothing) {
  const std::string deep = "Disk:" + std::string(PATH_BYTES - 12, 'f') + ":";  // 250
  const std::string v254(PATH_BYTES - 2, 'v'), v255(PATH_BYTES - 1, 'v');
  struct Case {
    std::string macPath;
    int cut;
    std::string answer;
    std::string path;  // "": refused
  } cases[] = {
      {"Disk:", 0, "Letters", "Disk:Letters:"},
      {"Disk:", 0, "Letters:", "Disk:Letters:"},
      {"Disk:A:", 0, "::", "::"},
      {"Disk:A:", 0, ":", ":"},
      {"", 0, "", ":"},
      {"", 0, "Disk", "Disk:"},
      {deep, 0, "abcd", deep + "abcd:"},  // 255 characters
      {deep, 0, "abcd:", deep + "abcd:"},
      {deep, 0, "abcde", ""},
      {deep, 0, "abcde:", ""},
      {"", 0, v254, v254 + ":"},
      {"", 0, v255, ""},
      {"Disk:A:", 1, "Sub", ""},  // macPath is only part of the path
      {"Disk:A:", 1, "::", "::"},
  };
  for (const Case& c : cases) {
    std::strcpy(macPath, c.macPath.c_str());
    macPathCut = static_cast<uint16_t>(c.cut);
    char path[PATH_BYTES] = "untouched";
    int made = macFolderPath(c.answer.c_str(), path);
    EXPECT_EQ(made, !c.path.empty()) << c.macPath << " + " << c.answer;
    if (made) {
      EXPECT_EQ(std::string(path), c.path) << c.macPath << " + " << c.answer;
    }
  }
  macPath[0] = '\0';
  macPathCut = 0;
}

// Folders of 31-character names, eight deep: "Disk:" and seven of them make
// 229 characters, the eighth 261. Beside the eighth stands "Level", where a
// path cut at 255 characters would lead.
class DeepMac : public ::testing::Test {
 protected:
  static std::string level(int n) {
    return "Level " + std::to_string(n) + " folder name of 31 chars";
  }
  void SetUp() override {
    std::string path = "Disk";
    for (int n = 1; n <= 8; n++) {
      path += "/" + level(n);
      partner.folder(path);
      if (n == 7) partner.folder(path + "/Level");
    }
    ASSERT_EQ(partner.start(), 1);
    headlessBegin();
    ASSERT_EQ(allocateBuffers(), 1);
    settings.commPort = 0;
    openCom1();
    ASSERT_EQ(linkCheck(), 1);
    linkUp = 1;
    activePane = MAC_PANE;
    treeRoot[0] = '\0';
    freeTreeGrid();
    seventh = "Disk:";
    for (int n = 1; n <= 7; n++) seventh += level(n) + ":";
    ASSERT_EQ(seventh.size(), 229u);
    logMacFolder(seventh.c_str());
    ASSERT_EQ(std::string(macPath), seventh);
  }
  void TearDown() override {
    freeTreeGrid();
    treeRoot[0] = '\0';
    macPathCut = 0;
  }
  MacPartner partner;
  std::string seventh;
};

TEST_F(DeepMac, LogRefusesAFolderPathPastWhatThePaneKeeps) {
  size_t mark = partner.mark();
  keyboardPushText(level(8).c_str());
  keyboardPush(KEYWORD_ENTER);
  keyboardPush(KEYWORD_ENTER);  // the message's key
  logCommand();
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(partner.codesSince(mark), Strings{});
  EXPECT_EQ(std::string(macPath), seventh);
  // A folder that fits is entered as before.
  keyboardPushText("Level");
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(macPath), seventh + "Level:");
}

TEST_F(DeepMac, APartnerDeeperThanMacPathIsNoPathToBuildOn) {
  // What a partner in a folder of a longer path leaves (macpartner itself
  // enters none): macPath is only part of the path.
  macPathCut = 1;
  size_t mark = partner.mark();
  keyboardPushText("Level");
  keyboardPush(KEYWORD_ENTER);
  keyboardPush(KEYWORD_ENTER);  // the message's key
  logCommand();
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  // The Tree could not come back to it either: refused before a request.
  keyboardPush(KEYWORD_ENTER);
  treeCommand();
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(treeRoot[0], '\0');
  // Erase names a folder by its full path: refused, the folder kept.
  ASSERT_EQ(std::string(macEntries[3].name), "Level:");
  barIndex = 3;
  keyboardPushText("Y");
  keyboardPush(KEYWORD_ENTER);  // the message's key
  EXPECT_EQ(eraseEntry(0), 0);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  std::string host = partner.root + "/" + seventh + "Level";
  for (char& c : host) c = c == ':' ? '/' : c;
  EXPECT_TRUE(fs::is_directory(host)) << host;
  EXPECT_EQ(partner.codesSince(mark), Strings{});
  // The parent is no path built on macPath: it still goes.
  keyboardPushText("::");
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(macPath), seventh.substr(0, seventh.size() - level(7).size() - 1));
  EXPECT_EQ(macPathCut, 0);
}

TEST_F(DeepMac, TreeLogRefusesTheDeepFolderAndStaysWhereItWas) {
  std::strcpy(treeRoot, "Disk");
  treeSide = &macSide;
  ASSERT_EQ(buildTree(), 1);
  ASSERT_EQ(changeMacFolder(seventh.c_str()), 1);
  // End selects the last row's last cell: the eighth level.
  keyboardPush(KEY_WORD_END);
  keyboardPushText("L");
  keyboardPush(KEYWORD_ENTER);  // the message's key
  keyboardPushText("Q");
  size_t mark = partner.mark();
  treeCommand();
  Strings lines = partner.requests();
  for (size_t i = mark; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].find("Level 8"), std::string::npos) << "sent: " << lines[i];
  }
  EXPECT_EQ(std::string(loggedPath), seventh.substr(0, seventh.size() - 1));
  EXPECT_EQ(std::string(macPath), seventh);  // back where it was, not in "Level"
}

// Directories of eight characters: "C:\" and 28 of them make 254
// characters, 29 too many for pcDirectory.
class DeepPc : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "deeppc");
    root = tempDrive.root;
    fs::path p = root;
    for (int n = 1; n <= 40; n++) {
      p /= "D" + std::string(n < 10 ? "000000" : "00000") + std::to_string(n);
      if (n == 28) at28 = p;
    }
    fs::create_directories(p);
    deepest = p;
    tempDriveMap(&tempDrive, 'C', root);
    tempDriveEnter(at28);
    headlessBegin();
    ASSERT_EQ(allocateBuffers(), 1);
    activePane = PC_PANE;
    char here[1] = "";
    logPcDirectory(here);
    ASSERT_EQ(std::strlen(pcDirectory), 254u) << pcDirectory;
    shown28 = pcDirectory;
    treeRoot[0] = '\0';
    freeTreeGrid();
  }
  void TearDown() override {
    freeTreeGrid();
    treeRoot[0] = '\0';
    tempDriveRemove(&tempDrive);
  }
  TempDrive tempDrive;
  fs::path root, at28, deepest;
  std::string shown28;
};

TEST_F(DeepPc, TreeLogRefusesTheDeepDirectory) {
  std::strcpy(treeRoot, "C:");
  treeSide = &pcSide;
  ASSERT_EQ(buildTree(), 1);
  keyboardPush(KEY_WORD_END);
  keyboardPushText("LQ");
  treeCommand();
  EXPECT_EQ(fs::current_path(), at28);
  EXPECT_EQ(std::string(loggedPath), shown28);
  char here[1] = "";
  logPcDirectory(here);
  EXPECT_EQ(std::string(pcDirectory), shown28);
}

TEST_F(DeepPc, StartedTooDeepThePaneShowsTheRootItLists) {
  fs::current_path(deepest);
  dosInitDrives();
  keyboardPush(KEYWORD_ENTER);  // the message's key
  char here[1] = "";
  logPcDirectory(here);
  EXPECT_EQ(resultCode, ERR_TOO_LONG);
  EXPECT_EQ(std::string(pcDirectory), "C:\\");
  EXPECT_EQ(fs::current_path(), root);
  EXPECT_EQ(paneCount[PC_PANE], 1);
  EXPECT_EQ(std::string(pcEntries[0].name), "D0000001");
}

}  // namespace
