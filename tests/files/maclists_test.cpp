// The Macintosh pane against the real macpartner over a pseudo-terminal, on
// a temporary root of volumes: listing, logging, Log and the partner going
// away and coming back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "files/commandkey.h"
#include "files/lists.h"
#include "files/log.h"
#include "files/panes.h"
#include "files/rowformat.h"
#include "link/requests.h"
#include "macpane.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/uart.h"
#include "screen/mainscreen.h"
#include "tests/partner/partner_process.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &p, const std::string &text) {
  std::ofstream(p, std::ios::binary) << text;
}

// macpartner --root ROOT --pty as a child; COM1 is a link to its
// pseudo-terminal, so that a partner started again is found under the
// same name.
struct Partner {
  PartnerProcess process;
  fs::path link;
  void start(const fs::path &root, const fs::path &com1) {
    link = com1;
    std::string log = (root.parent_path() / "partner.log").string();
    ASSERT_TRUE(process.launch({"--root", root.string(), "--pty"}, log.c_str()));
    ASSERT_TRUE(pointPtyLink(com1.string(), process.firstLine()))
        << "macpartner printed no pseudo-terminal";
  }
  void stop() {
    if (!link.empty()) withdrawPtyLink(link.string());
    process.stop();
  }
};

class MacList : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/maclist-XXXXXX";
    root = fs::canonical(mkdtemp(tmpl));
    fs::path mac = root / "mac";
    fs::create_directories(mac / "Archive");
    fs::create_directories(mac / "Disk One" / "Letters");
    fs::create_directories(mac / "Disk One" / "Empty");
    writeFile(mac / "Disk One" / "A very long Macintosh name", "notes\r");
    writeFile(mac / "Disk One" / "Short", "x");
    writeFile(mac / "Disk One" / "Letters" / "To the bank", "Dear Sir\r");
    com1 = root / "com1";
    setenv("ZTMAC_COM1", com1.c_str(), 1);
    setenv("ZTMAC_COM2", "/nonexistent", 1);
    partner.start(mac, com1);
    ASSERT_EQ(beginMacPane(&savedSettings), 1);
  }
  void TearDown() override {
    partner.stop();
    uartReset();
    settings = savedSettings;
    fs::remove_all(root);
  }
  static std::vector<std::string> names() { return macPaneNames(); }
  // Name and size columns of a Macintosh pane row.
  static std::string cell(int row) { return headlessText(row, MAC_PANE_COLUMN + 1, 20); }
  fs::path root, com1;
  Partner partner;
  SettingsBlock savedSettings;
};

TEST_F(MacList, VolumeLevelListsTheVolumesOnly) {
  logMacFolder("");
  ASSERT_EQ(linkUp, 1);
  EXPECT_EQ(std::string(macPath), "");
  EXPECT_EQ(names(), (std::vector<std::string>{"Archive:", "Disk One:"}));
  for (int i = 0; i < 2; i++) EXPECT_EQ(macEntries[i].kind, KIND_VOLUME) << i;
  EXPECT_EQ(cell(2), "Archive        <VOL>");
  EXPECT_EQ(cell(3), "Disk One       <VOL>");
}

TEST_F(MacList, AFolderStartsWithTheWayBackAndTheParent) {
  logMacFolder("Disk One:");
  ASSERT_EQ(linkUp, 1);
  EXPECT_EQ(std::string(macPath), "Disk One:");
  EXPECT_EQ(names(), (std::vector<std::string>{
                         ":", "::", "Empty:", "Letters:", "A very long Macintosh name", "Short"}));
  EXPECT_EQ(macEntries[0].kind, KIND_VOLUME);
  EXPECT_EQ(macEntries[1].kind, KIND_FOLDER);
  EXPECT_EQ(macEntries[2].kind, KIND_FOLDER);
  EXPECT_EQ(+macEntries[4].size, 6u);
  EXPECT_EQ(headlessText(2, MAC_PANE_COLUMN, ROW_WIDTH), " :              <VOL> 00-00-80 12:00a");
  EXPECT_EQ(headlessText(3, MAC_PANE_COLUMN, ROW_WIDTH), " ::           <FOLDR> 00-00-80 12:00a");
  EXPECT_EQ(cell(6), "A very long        6");
  logMacFolder("Disk One:Empty:");
  EXPECT_EQ(names(), (std::vector<std::string>{":", "::"}));
}

// Log offers the volume or folder under the bar without its final ":" and
// takes a name relative to the current folder; ":" is the volume level.
TEST_F(MacList, LogOnTheMacintoshPane) {
  logMacFolder("");
  barIndex = 1;
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(macPath), "Disk One:");
  barIndex = 3;
  headlessBegin();
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(macPath), "Disk One:Letters:");
  EXPECT_EQ(names(), (std::vector<std::string>{":", "::", "To the bank"}));
  barIndex = 1;
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(macPath), "Disk One:");
  keyboardPushText("Letters");
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(std::string(macPath), "Disk One:Letters:");
  barIndex = 0;
  headlessBegin();
  keyboardPush(KEYWORD_ENTER);
  logCommand();
  EXPECT_EQ(headlessRowText(23).substr(0, 10), "Log to: : ");
  EXPECT_EQ(std::string(macPath), "");
  EXPECT_EQ(paneCount[MAC_PANE], 2);
}

// The table holds 512 entries, ":" and "::" among them; the entries beyond
// are counted, and the message row says how many are listed of how many.
TEST_F(MacList, OnlyTheFirst512EntriesAreLoadedAndTheRestCounted) {
  struct Case {
    int files;
    int leftOut;
    const char *message;  // empty: none
  } cases[] = {{510, 0, ""},
               {511, 1, " 510 of 511 entries listed"},
               {600, 90, " 510 of 600 entries listed"}};
  for (const Case &c : cases) {
    fs::path many = root / "mac" / "Disk One" / ("Many" + std::to_string(c.files));
    fs::create_directories(many);
    for (int i = 0; i < c.files; i++) writeFile(many / ("File " + std::to_string(i)), "");
    logMacFolder(("Disk One:Many" + std::to_string(c.files) + ":").c_str());
    EXPECT_EQ(paneCount[MAC_PANE], 512) << c.files;
    EXPECT_EQ(paneLeftOut[MAC_PANE], c.leftOut) << c.files;
    EXPECT_STREQ(macEntries[0].name, ":");
    headlessBegin();
    activePane = MAC_PANE;
    barIndex = 0;
    drawMessageLine();
    std::string row = headlessRowText(23);
    EXPECT_EQ(row.find("entries listed") != std::string::npos, c.message[0] != '\0') << row;
    EXPECT_NE(row.find(c.message), std::string::npos) << row;
  }
  // At volume level nothing is left out: the count goes with the listing.
  logMacFolder(":");
  EXPECT_EQ(paneLeftOut[MAC_PANE], 0);
}

// A name longer than an entry holds (63 characters) cannot be sent back
// whole: cut, it would name another item, here the one whose name is the
// cut. Such files and folders are left out of the pane and the tree; a
// folder of exactly 63 characters is kept (without its final ":").
TEST_F(MacList, NamesTooLongToSendBackAreLeftOut) {
  fs::path disk = root / "mac" / "Many Names";
  const std::string fits(63, 'n');
  fs::create_directories(disk / fits);
  fs::create_directories(disk / (fits + "-folder"));
  writeFile(disk / (fits + ".txt"), "long");
  writeFile(disk / "Short", "x");
  logMacFolder("Many Names:");
  EXPECT_EQ(names(), (std::vector<std::string>{":", "::", fits, "Short"}));
  EXPECT_EQ(paneLeftOut[MAC_PANE], 2);
  EXPECT_EQ(macEntries[2].kind, KIND_FOLDER);
  std::vector<std::string> folders;
  char name[MAC_NAME_BYTES];
  for (int more = firstMacFolder(name); more; more = nextMacFolder(name)) folders.push_back(name);
  EXPECT_EQ(folders, (std::vector<std::string>{fits}));
}

TEST_F(MacList, FreeSpaceOfBothSides) {
  macFreeBytes = pcFreeBytes = 0;
  logMacFolder("Disk One:");
  macFreeBytes = 0;
  EXPECT_EQ(refreshFreeSpace(), 1);
  EXPECT_GT(macFreeBytes, 0u);
  EXPECT_EQ(macFreeBytes % 1024, 0u);
  EXPECT_GT(pcFreeBytes, 0u);
}

// The partner stops: a reload empties and blanks the pane and shows the
// link lines; started again, the probe of the key read brings the volumes
// back with the bar on the first entry.
TEST_F(MacList, ThePaneFollowsThePartner) {
  logMacFolder("Disk One:");
  barIndex = 3;
  partner.stop();
  reloadPane(MAC_PANE);
  EXPECT_EQ(linkUp, 0);
  EXPECT_EQ(paneCount[MAC_PANE], 0);
  EXPECT_EQ(paneTop[MAC_PANE], 0);
  EXPECT_EQ(headlessText(2, MAC_PANE_COLUMN, ROW_WIDTH), std::string(ROW_WIDTH, ' '));
  EXPECT_EQ(headlessText(9, 44, 32), "Attempting link to Macintosh....");
  partner.start(root / "mac", com1);
  barIndex = previousBarIndex = 3;
  keyboardPushText("x");
  EXPECT_EQ(getCommandKey(1), 'X');
  EXPECT_EQ(linkUp, 1);
  EXPECT_EQ(barIndex, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Archive:", "Disk One:"}));
  EXPECT_EQ(cell(2), "Archive        <VOL>");
  EXPECT_EQ(headlessAttr(2, MAC_PANE_COLUMN + 1), settings.barAttr);
  partner.stop();
  keyboardPushText("y");
  EXPECT_EQ(getCommandKey(1), 'Y');
  EXPECT_EQ(linkUp, 0);
  EXPECT_EQ(paneCount[MAC_PANE], 0);
  EXPECT_EQ(headlessText(10, 48, 24), "Macintosh not active....");
}

}  // namespace
