// The tree: the grid built by scanning real folders, its drawing, and Make
// and Erase editing it in place exactly as a rescan of the same folders
// would build it; the Macintosh side against the real macpartner.
#include "files/tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../link/partner_link.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/paneside.h"
#include "link/linkcheck.h"
#include "link/requests.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/textscreen.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// The grid as text: one string a row, each cell as a letter for its
// connector (L last, - only, T first, + middle, | through, blank) and its
// name, cells separated by ".".
std::vector<std::string> gridText() {
  std::vector<std::string> rows;
  for (int r = 0; r < treeLineCount; r++) {
    std::string row;
    for (int c = 0; c < treeLines[r].cellCount; c++) {
      if (c) row += '.';
      switch (treeConnector(r, c)) {
        case TREE_LAST: row += 'L'; break;
        case TREE_ONLY: row += '-'; break;
        case TREE_FIRST: row += 'T'; break;
        case TREE_MIDDLE: row += '+'; break;
        case TREE_THROUGH: row += '|'; break;
        default: row += ' '; break;
      }
      row += treeCellName(r, c);
    }
    rows.push_back(row);
  }
  return rows;
}

using Rows = std::vector<std::string>;

class PcTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "pctree");
    root = tempDrive.root;
    fs::create_directories(root / "c");
    fs::create_directories(root / "b");
    tempDriveMap(&tempDrive, 'C', root / "c");
    tempDriveMap(&tempDrive, 'B', root / "b");
    tempDriveEnter(root / "c");
    headlessBegin();
    ASSERT_EQ(allocateBuffers(), 1);
    activePane = PC_PANE;
    std::strcpy(pcDirectory, "C:\\");
    treeRoot[0] = '\0';
    freeTreeGrid();
  }
  void TearDown() override {
    freeTreeGrid();
    treeRoot[0] = '\0';
    treeAllocationsLeft = -1;
    tempDriveRemove(&tempDrive);
  }
  void dirs(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) fs::create_directories(root / "c" / p);
  }
  // A scan of drive C: from nothing.
  Rows scan() {
    std::strcpy(treeRoot, "C:");
    treeSide = &pcSide;
    buildTree();
    return gridText();
  }
  // Selects the named cell whose path is given ("A\X").
  void select(const std::string& path) {
    std::strcpy(loggedPath, ("C:\\" + path).c_str());
    locateLogged();
    ASSERT_GE(treeLogged.row, 0) << path << " is not in the grid";
    treeSelection = treeLogged;
    treeLogged = {-1, 0};
  }
  TempDrive tempDrive;
  fs::path root;
};

TEST_F(PcTree, ScanBuildsTheGridOfTheDrive) {
  struct Case {
    std::vector<std::string> dirs;
    Rows grid;
  } cases[] = {
      {{}, {}},
      {{"A"}, {"LA"}},
      {{"A", "B", "D"}, {"+A", "+B", "LD"}},
      {{"A/X", "B", "D"}, {"+A.-X", "+B", "LD"}},
      {{"A/X", "A/Y", "B"}, {"+A.TX", "|.LY", "LB"}},
      {{"A/X/P", "A/X/Q", "A/Y", "B/Z"}, {"+A.TX.TP", "|.|.LQ", "|.LY", "LB.-Z"}},
      {{"A/X", "A/Y/P"}, {"LA.TX", " .LY.-P"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "c");
    fs::create_directories(root / "c");
    dirs(c.dirs);
    EXPECT_EQ(scan(), c.grid) << ::testing::PrintToString(c.dirs);
    EXPECT_EQ(treeAbort, 0);
  }
}

TEST_F(PcTree, FilesAndTheDotEntriesAreNoDirectories) {
  dirs({"A/X"});
  std::ofstream(root / "c" / "FILE.TXT") << "x";
  std::ofstream(root / "c" / "A" / "NOTE.TXT") << "x";
  EXPECT_EQ(scan(), (Rows{"LA.-X"}));
}

TEST_F(PcTree, ALinkIsAnEntryWithoutChildrenAndTheScanEnds) {
  // LOOP\UP leads back to the root, ALINK to A, OUT off the drive: each
  // shows as a directory, none is entered.
  dirs({"A/X", "LOOP"});
  fs::create_directories(root / "outside" / "DEEP");
  fs::create_directory_symlink("..", root / "c" / "LOOP" / "UP");
  fs::create_directory_symlink("A", root / "c" / "ALINK");
  fs::create_directory_symlink(root / "outside", root / "c" / "OUT");
  EXPECT_EQ(scan(), (Rows{"+A.-X", "+ALINK", "+LOOP.-UP", "LOUT"}));
  EXPECT_EQ(treeAbort, 0);
  EXPECT_EQ(dosScanMayEnter("C:\\A"), 1);
  EXPECT_EQ(dosScanMayEnter("C:\\LOOP\\UP"), 0);
  EXPECT_EQ(dosScanMayEnter("C:\\NONE"), 0);
}

TEST_F(PcTree, TheScanStaysOnTheFileSystemOfTheDrive) {
  struct stat top, proc;
  if (stat("/", &top) != 0 || stat("/proc", &proc) != 0 || top.st_dev == proc.st_dev) {
    GTEST_SKIP() << "no /proc of its own here";
  }
  setenv("ZTMAC_DRIVE_D", "/", 1);
  dosInitDrives();
  EXPECT_EQ(dosScanMayEnter("D:\\PROC"), 0);
  EXPECT_EQ(dosScanMayEnter("D:\\SYS"), 0);
  struct stat etc;
  if (stat("/etc", &etc) == 0 && etc.st_dev == top.st_dev) {
    EXPECT_EQ(dosScanMayEnter("D:\\ETC"), 1);
  }
  unsetenv("ZTMAC_DRIVE_D");
  dosInitDrives();
}

TEST_F(PcTree, EscStopsTheScan) {
  dirs({"A/X", "B/Y"});
  keyboardPush(keyWordForAscii(27));
  std::strcpy(treeRoot, "C:");
  EXPECT_EQ(buildTree(), 0);
  EXPECT_EQ(treeAbort, 1);
  // Only the first level was listed before the first descent.
  EXPECT_EQ(gridText(), (Rows{"+A", "LB"}));
}

TEST_F(PcTree, SelectionPathAndLocatingTheLoggedDirectory) {
  dirs({"A/X/P", "A/Y", "B"});
  scan();
  treeSelection = {-1, 0};
  char path[TREE_PATH_BYTES];
  ASSERT_EQ(selectionPath(path), 1);
  EXPECT_STREQ(path, "C:\\");
  treeSelection = {0, 2};
  selectionPath(path);
  EXPECT_STREQ(path, "C:\\A\\X\\P");
  treeSelection = {1, 1};
  selectionPath(path);
  EXPECT_STREQ(path, "C:\\A\\Y");
  struct {
    const char* logged;
    TreePlace place;
  } cases[] = {{"C:\\", {-1, 0}},       {"C:\\A\\Y", {1, 1}},  {"C:\\B", {2, 0}},
               {"C:\\A\\X\\P", {0, 2}}, {"C:\\A\\Z", {-1, 0}}, {"C:\\NONE", {-1, 0}}};
  for (const auto& c : cases) {
    std::strcpy(loggedPath, c.logged);
    locateLogged();
    EXPECT_EQ(treeLogged.row, c.place.row) << c.logged;
    EXPECT_EQ(treeLogged.column, c.place.column) << c.logged;
  }
}

// Make adds the new directory where a rescan puts it (a name that sorts
// last), for each position the selection can be in.
TEST_F(PcTree, MakeEditsTheGridAsARescanWould) {
  struct Case {
    std::vector<std::string> dirs;
    const char* under;  // "" for the root
  } cases[] = {
      {{}, ""},                      // the root's first child
      {{"A", "B"}, ""},              // a new last root child
      {{"A/X", "B"}, ""},            // ... below a subtree
      {{"A", "B"}, "A"},             // a directory without children
      {{"A/X", "B"}, "A"},           // an only child becomes the first
      {{"A/X", "A/Y/P", "B"}, "A"},  // below the last child's subtree
      {{"A/X/P", "B"}, "A\\X"},      // deeper on the first row
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "c");
    fs::create_directories(root / "c");
    dirs(c.dirs);
    scan();
    if (*c.under) {
      select(c.under);
    } else {
      treeSelection = {-1, 0};
    }
    treeLogged = {treeLineCount - 1, 0};
    std::string loggedName = treeLineCount ? treeCellName(treeLogged.row, 0) : "";
    keyboardPushText("zz\r");
    makeDirectory();
    std::string made = std::string(c.under) + (*c.under ? "\\" : "") + "ZZ";
    std::string host = made;
    for (char& ch : host) ch = ch == '\\' ? '/' : ch;
    EXPECT_TRUE(fs::is_directory(root / "c" / host)) << made;
    Rows edited = gridText();
    TreePlace selected = treeSelection;
    if (!loggedName.empty()) {
      EXPECT_EQ(treeCellName(treeLogged.row, 0), loggedName) << made;
    }
    EXPECT_EQ(edited, scan()) << made;
    EXPECT_STREQ(treeCellName(selected.row, selected.column), "ZZ") << made;
  }
}

// Erase removes a directory as a rescan would not show it, at each of the
// four positions, and moves the selection as the drawing needs.
TEST_F(PcTree, EraseEditsTheGridAsARescanWould) {
  struct Case {
    std::vector<std::string> dirs;
    const char* erase;
    const char* selectedAfter;  // name of the selected cell, "" = the root line
  } cases[] = {
      {{"A/X"}, "A\\X", "A"},                // only child: the parent
      {{"A/X", "A/Y"}, "A\\Y", "X"},         // last of several: the previous
      {{"A/X/P", "A/Y"}, "A\\Y", "X"},       // ... whose sibling has a subtree
      {{"A"}, "A", ""},                      // the only root child
      {{"A", "B", "C"}, "B", "C"},           // middle: the next takes its row
      {{"A/X", "A/Y", "A/Z"}, "A\\X", "Y"},  // first of several: the next moves up
      {{"A/X", "A/Y/P"}, "A\\X", "Y"},       // ... with the next's subtree
      {{"A/X", "A/Y"}, "A\\X", "Y"},         // ... the next was the last
      {{"A", "B/Q"}, "A", "B"},              // the first root child
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "c");
    fs::create_directories(root / "c");
    dirs(c.dirs);
    scan();
    select(c.erase);
    treeLogged = {-1, 0};
    keyboardPushText("y");
    eraseDirectory();
    std::string host = c.erase;
    for (char& ch : host) ch = ch == '\\' ? '/' : ch;
    EXPECT_FALSE(fs::exists(root / "c" / host)) << c.erase;
    Rows edited = gridText();
    std::string selected =
        treeSelection.row < 0 ? "" : treeCellName(treeSelection.row, treeSelection.column);
    EXPECT_EQ(selected, c.selectedAfter) << c.erase;
    EXPECT_EQ(edited, scan()) << c.erase;
  }
}

TEST_F(PcTree, EraseRefusals) {
  dirs({"A/X", "B"});
  scan();
  // The logged directory.
  select("B");
  treeLogged = treeSelection;
  eraseDirectory();
  EXPECT_EQ(headlessRowText(23).substr(0, 32), "Can't erase default subdirectory");
  // A directory DOS will not remove (not empty).
  select("A");
  keyboardPushText("y");
  eraseDirectory();
  EXPECT_EQ(headlessRowText(23).substr(0, 26), "Can't erase subdirectory A");
  EXPECT_TRUE(fs::exists(root / "c" / "A"));
  EXPECT_EQ(gridText(), (Rows{"+A.-X", "LB"}));
  // The root line, when it is not the logged directory.
  select("B");
  treeLogged = treeSelection;
  treeSelection = {-1, 0};
  eraseDirectory();
  EXPECT_EQ(headlessRowText(23).substr(0, 27), "Can't erase subdirectory C:");
  // Declined.
  select("A\\X");
  keyboardPushText("n");
  eraseDirectory();
  EXPECT_TRUE(fs::exists(root / "c" / "A" / "X"));
}

TEST_F(PcTree, MakeRefusedLeavesTheGrid) {
  dirs({"A"});
  scan();
  treeSelection = {-1, 0};
  keyboardPushText("a\r");  // exists already
  makeDirectory();
  EXPECT_EQ(headlessRowText(23).substr(0, 29), "Can not create subdirectory A");
  EXPECT_EQ(gridText(), (Rows{"LA"}));
}

TEST_F(PcTree, OutOfMemoryKeepsTheGridConsistent) {
  dirs({"A/X", "A/Y", "B", "C"});
  for (int left = 0; left < 12; left++) {
    treeAllocationsLeft = left;
    scan();
    treeAllocationsLeft = -1;
    Rows partial = gridText();
    // Whatever was built is a correct tree: every row has one named cell
    // and the named cells of each column end with a last connector.
    for (int r = 0; r < treeLineCount; r++) {
      EXPECT_LT(treeFirstNamedColumn(r), treeLines[r].cellCount) << left;
    }
    if (left >= 8) {
      EXPECT_EQ(partial, (Rows{"+A.TX", "|.LY", "+B", "LC"})) << left;
    }
  }
}

TEST_F(PcTree, DrawingShowsColumnsJoinedAndTheMarks) {
  dirs({"A/X", "B", "D"});
  scan();
  treeTop = -1;
  treeLeft = 0;
  drawTree();
  EXPECT_EQ(headlessRowText(0).substr(15, 26), "LOCAL DIRECTORY TREE OF C:");
  EXPECT_EQ(headlessRowText(1).substr(0, 3), " C:");
  // Row 0 reads ├A padded with ─ to the column, then ─X.
  EXPECT_EQ(headlessChar(2, 1), TREE_MIDDLE);
  EXPECT_EQ(headlessChar(2, 2), 'A');
  for (int col = 3; col <= 13; col++) EXPECT_EQ(headlessChar(2, col), TREE_ONLY) << col;
  EXPECT_EQ(headlessChar(2, 14), TREE_ONLY);
  EXPECT_EQ(headlessChar(2, 15), 'X');
  EXPECT_EQ(headlessChar(2, 16), ' ');
  EXPECT_EQ(headlessChar(4, 1), TREE_LAST);
  EXPECT_EQ(headlessChar(4, 2), 'D');

  // A 12-character name (a host folder shown by its DOS alias here: use a
  // Macintosh-length name directly in the grid) fills its column exactly.
  freeTreeGrid();
  TreePlace a, b;
  ASSERT_EQ(treeAddFirstChild({-1, 0}, "ABCDEFGH.IJK", &a), 1);
  ASSERT_EQ(treeAddFirstChild(a, "N", &b), 1);
  drawTree();
  EXPECT_EQ(headlessText(2, 1, 15), std::string("\xC0") + "ABCDEFGH.IJK" + "\xC4" + "N");
}

TEST_F(PcTree, WideAndTallTreesShowTheirMarks) {
  // Eight levels deep on the first row, and 30 rows.
  dirs({"L1/L2/L3/L4/L5/L6/L7/L8"});
  for (int i = 0; i < 29; i++) dirs({"R" + std::to_string(10 + i)});
  scan();
  ASSERT_EQ(treeLineCount, 30);
  treeTop = -1;
  treeLeft = 0;
  drawTree();
  EXPECT_EQ(headlessChar(2, 79), 16);  // ► the row goes on to the right
  EXPECT_EQ(headlessChar(22, 1), 31);  // ▼ column 0 goes on below
  // Scrolled right, the first row comes from a parent off the window.
  treeLeft = 2;
  drawTree();
  EXPECT_EQ(headlessChar(2, 0), 17);   // ◄ the row comes from the left
  EXPECT_EQ(headlessChar(1, 1), ' ');  // the root line is not shown
}

// The scan reads the keyboard for Esc and so takes keys typed before it:
// the command tests scan first and then type into the kept tree.
TEST_F(PcTree, TreeCommandKeysLogAndKeepTheGrid) {
  dirs({"A/X", "B"});
  scan();
  // From the root line, Down to A, Right to X, L logs it, Q leaves.
  keyboardPush(0x5000);  // Down
  keyboardPush(0x4D00);  // Right
  keyboardPushText("LQ");
  treeCommand();
  EXPECT_STREQ(loggedPath, "C:\\A\\X");
  char dir[PATH_BYTES];
  ASSERT_EQ(dosGetCurrentDir(0, dir, sizeof dir), 1);
  EXPECT_STREQ(dir, "A\\X");
  // The grid is kept: a folder made outside the command does not show
  // until Reread.
  dirs({"C"});
  std::strcpy(pcDirectory, "C:\\A\\X");
  keyboardPushText("Q");
  treeCommand();
  EXPECT_EQ(gridText(), (Rows{"+A.-X", "LB"}));
  EXPECT_EQ(treeLogged.row, 0);
  EXPECT_EQ(treeLogged.column, 1);
  keyboardPushText("RY");
  keyboardPush(KEYWORD_ESC);
  keyboardPushText("Q");  // the rescan takes the Esc before its first descent
  treeCommand();
  EXPECT_EQ(gridText(), (Rows{"+A", "+B", "LC"}));
  EXPECT_EQ(treeAbort, 1);
}

TEST_F(PcTree, ChangeDriveRescansAndRefusesAnUnknownDrive) {
  dirs({"A"});
  fs::create_directories(root / "b" / "FLOPPY");
  scan();
  keyboardPushText("CQ\r");  // Q is not a drive here
  keyboardPushText("Cb\r");
  keyboardPushText("xQ");  // the rescan's one look at the keyboard takes the x
  treeCommand();
  EXPECT_STREQ(treeRoot, "B:");
  EXPECT_EQ(gridText(), (Rows{"LFLOPPY"}));
  EXPECT_STREQ(loggedPath, "B:\\");
  EXPECT_EQ(dosCurrentDrive(), 1);
  dosSelectDrive(2);
}

TEST_F(PcTree, ChangeDriveToAnUnmappedLetterSaysInvalid) {
  dirs({"A"});
  scan();
  keyboardPushText("Cf\rQ");
  treeCommand();
  EXPECT_STREQ(treeRoot, "C:");
  EXPECT_EQ(dosCurrentDrive(), 2);
}

// The Macintosh side against the real macpartner.
class MacTree : public ::testing::Test {
 protected:
  void SetUp() override {
    partner.folder("Disk/Letters/Old");
    partner.folder("Disk/Letters/New");
    partner.folder("Disk/Projects");
    partner.file("Disk/Read Me", "text");
    partner.file("Disk/Letters/To the Bank", "Dear Sir");
    partner.folder("Other/Stuff");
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
    ASSERT_EQ(changeMacFolder("Disk:"), 1);
  }
  void scan() {
    std::strcpy(treeRoot, "Disk");
    treeSide = &macSide;
    ASSERT_EQ(buildTree(), 1);
    ASSERT_EQ(changeMacFolder("Disk:"), 1);  // where the scan left the partner
  }
  void TearDown() override {
    freeTreeGrid();
    treeRoot[0] = '\0';
  }
  MacPartner partner;
};

TEST_F(MacTree, ScanMakeEraseAndLeaveOnTheLoggedFolder) {
  scan();
  ASSERT_EQ(changeMacFolder("Disk:Letters:"), 1);
  // Tree: the volume's folders; select Letters > New? Down, Right; make a
  // folder below Letters' first child; erase it again; Q.
  keyboardPush(0x5000);  // Down: Letters
  keyboardPushText("MDrafts\rQ");
  treeCommand();
  EXPECT_STREQ(treeRoot, "Disk");
  EXPECT_TRUE(fs::is_directory(partner.root + "/Disk/Letters/Drafts"));
  Rows grid = gridText();
  ASSERT_EQ(grid.size(), 4u);
  EXPECT_EQ(grid[0].substr(0, 9), "+Letters.");
  EXPECT_EQ(grid[2], "|.LDrafts");
  EXPECT_EQ(grid[3], "LProjects");
  // Back in the logged folder.
  EXPECT_STREQ(macPath, "Disk:Letters:");
  // Erase the new folder through the tree (the grid is kept: no rescan).
  keyboardPush(0x5000);  // Down: Letters
  keyboardPush(0x4D00);  // Right: its first child
  keyboardPush(0x5000);
  keyboardPush(0x5000);  // Drafts
  keyboardPushText("EYQ");
  treeCommand();
  EXPECT_FALSE(fs::exists(partner.root + "/Disk/Letters/Drafts"));
  EXPECT_EQ(gridText().size(), 3u);
  EXPECT_STREQ(macPath, "Disk:Letters:");
}

TEST_F(MacTree, TheVolumeItselfReusesTheKeptTree) {
  scan();
  partner.folder("Disk/Later");
  keyboardPushText("Q");
  treeCommand();
  EXPECT_EQ(gridText().size(), 3u);  // no rescan: Later is not in it
  EXPECT_STREQ(macPath, "Disk:");
}

TEST_F(MacTree, EscDuringTheFirstScanLeavesNoTree) {
  keyboardPush(KEYWORD_ESC);
  treeCommand();
  EXPECT_STREQ(treeRoot, "");
  EXPECT_EQ(treeLineCount, 0);
  EXPECT_STREQ(macPath, "Disk:");
}

// Change-volume shows the other volume's tree but logs nothing: Q goes
// back to the folder last logged, and a folder of the same name on the
// other volume is not marked as the logged one.
TEST_F(MacTree, ChangeVolumeAndAnUnknownOne) {
  scan();
  partner.folder("Other/Letters");
  ASSERT_EQ(changeMacFolder("Disk:Letters:"), 1);
  keyboardPushText("CNowhere\r");
  keyboardPushText("Cother\r");  // the partner's spelling is "Other"
  keyboardPushText("xxQ");       // the rescan looks at the keyboard once per folder
  treeCommand();
  EXPECT_STREQ(treeRoot, "Other");
  EXPECT_EQ(gridText(), (Rows{"+Letters", "LStuff"}));
  EXPECT_EQ(treeLogged.row, TREE_ELSEWHERE.row);
  EXPECT_STREQ(macPath, "Disk:Letters:");
  // Logged there with L, Q stays in the new volume's folder.
  scan();
  ASSERT_EQ(changeMacFolder("Disk:Letters:"), 1);
  keyboardPushText("COther\rxx");
  keyboardPush(0x5000);  // Down: Letters
  keyboardPushText("LQ");
  treeCommand();
  EXPECT_STREQ(macPath, "Other:Letters:");
  EXPECT_EQ(treeLogged.row, 0);
}

}  // namespace
