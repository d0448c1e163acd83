// Wildcopy and the group Copy against the real partner: what each file's
// outcome does to the run, its counters and the tags, on real folders.
#include "copy/groupcopy.h"

#include <signal.h>
#include <sys/resource.h>

#include <chrono>

#include "copy_support.h"
#include "files/tagging.h"

namespace {

// The teletype hooks read the keys typed ahead and drop all but Esc, so the
// runs here answer through hooks and queue only the prompt's and the
// summary's keys.
int neverStop() { return 0; }
KeyCode declined = 'N';
KeyCode answerDeclined() { return declined; }

class GroupCopy : public CopyTest {
 protected:
  void SetUp() override {
    CopyTest::SetUp();
    copyHooks.stopRequested = neverStop;
    copyHooks.overwriteAnswer = answerDeclined;
  }
  // Lists the pane and tags the named entries (all others untagged).
  void tag(int pane, const Strings& names) {
    if (pane == PC_PANE) {
      char here[1] = "";
      listPcDirectory(here);
    } else {
      listMacFolder();
    }
    activePane = static_cast<uint16_t>(pane);
    for (int i = 0; i < paneCount[pane]; ++i) {
      std::string name = pane == PC_PANE ? pcEntries[i].name : macEntries[i].name;
      *tagOf(pane, i) = std::find(names.begin(), names.end(), name) != names.end();
    }
  }
  // The names still tagged in the pane copied from.
  Strings tagged(int pane) {
    Strings names;
    for (int i = 0; i < paneCount[pane]; ++i) {
      if (*tagOf(pane, i))
        names.push_back(pane == PC_PANE ? pcEntries[i].name : macEntries[i].name);
    }
    return names;
  }
  static void age(const std::string& path, int days) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
  }
  static void expectCounts(int copied, int older, int unchanged, int failed) {
    EXPECT_EQ(lastRunCounts.copied, copied);
    EXPECT_EQ(lastRunCounts.older, older);
    EXPECT_EQ(lastRunCounts.unchanged, unchanged);
    EXPECT_EQ(lastRunCounts.failed, failed);
    EXPECT_EQ(lastRunCounts.outOfRange, 0);
  }
};

TEST_F(GroupCopy, EachWayRefusedAndDeclinedFilesKeepTheirTags) {
  link();
  settings.copyNewerOnly = 1;
  settings.confirmOverwrite = 1;
  // To the Macintosh: OLDER meets a newer target, ASKED a target it may
  // replace (the question is declined).
  for (const char* name : {"FIRST", "OLDER", "ASKED", "LAST"})
    pcWrite(name, std::string("pc ") + name);
  fs::create_directory(pc + "/SUBDIR");
  partner.file("Disk/OLDER", "mac older");
  partner.file("Disk/ASKED", "mac asked");
  age(pc + "/OLDER", 5);
  age(partner.root + "/Disk/ASKED", 5);
  tag(PC_PANE, {"FIRST", "OLDER", "ASKED", "LAST"});
  barIndex = 3;
  keyboardPushText(" ");  // the summary's key
  groupCopy();
  EXPECT_EQ(keyboardQueued(), 0);
  expectCounts(2, 1, 0, 0);
  EXPECT_EQ(tagged(PC_PANE), (Strings{"ASKED", "OLDER"}));
  EXPECT_EQ(barIndex, 3);
  EXPECT_EQ(partner.contents("Disk/FIRST"), "pc FIRST");
  EXPECT_EQ(partner.contents("Disk/LAST"), "pc LAST");
  EXPECT_EQ(partner.contents("Disk/OLDER"), "mac older");
  EXPECT_EQ(partner.contents("Disk/ASKED"), "mac asked");
  // The Macintosh pane was reloaded: it lists the two new files.
  EXPECT_EQ(paneCount[MAC_PANE], 2 + 4);

  // To the PC, the same the other way round.
  partner.file("Disk/Fresh one", "mac fresh");
  partner.file("Disk/Mine", "mac mine");
  age(partner.root + "/Disk/FIRST", 5);  // older than PC's FIRST
  age(pc + "/LAST", 5);                  // PC's LAST may be replaced: asked
  tag(MAC_PANE, {"FIRST", "Fresh one", "LAST", "Mine"});
  barIndex = 0;
  declined = 'X';  // any key but Y or Esc declines
  keyboardPushText(" ");
  groupCopy();
  EXPECT_EQ(keyboardQueued(), 0);
  expectCounts(2, 1, 0, 0);
  EXPECT_EQ(tagged(MAC_PANE), (Strings{"FIRST", "LAST"}));
  EXPECT_EQ(pcRead("FRESHON"), "mac fresh");
  EXPECT_EQ(pcRead("MINE"), "mac mine");
  EXPECT_EQ(pcRead("FIRST"), "pc FIRST");
  EXPECT_EQ(pcRead("LAST"), "pc LAST");
  EXPECT_EQ(tagTotals(PC_PANE).count, 0);  // the PC pane was reloaded
}

// A received name that looks like a drive prefix ("B:EVIL", which the
// partner resolves as the file EVIL of its volume B) must not steer the
// copy to another PC drive: neither command asks for the target name.
TEST_F(GroupCopy, AReceivedNameNeverNamesAnotherDrive) {
  const std::string other = partner.dir + "/drive-b";
  fs::create_directory(other);
  setenv("ZTMAC_DRIVE_B", other.c_str(), 1);
  dosInitDrives();
  link();
  partner.file("B/EVIL", "elsewhere");
  partner.file("Disk/Evil", "here");
  for (int wild = 0; wild < 2; ++wild) {
    tag(MAC_PANE, {"Evil"});
    for (int i = 0; i < paneCount[MAC_PANE]; ++i) {
      if (std::string(macEntries[i].name) == "Evil") std::strcpy(macEntries[i].name, "B:EVIL");
    }
    keyboardPushText(wild ? "B:*\r " : " ");
    if (wild) {
      wildCopy();
    } else {
      groupCopy();
    }
    EXPECT_EQ(lastRunCounts.copied, 1) << wild;
    EXPECT_TRUE(fs::is_empty(other)) << wild;
    EXPECT_EQ(pcRead("B-EVIL"), "elsewhere") << wild;
    fs::remove(pc + "/B-EVIL");
  }
  unsetenv("ZTMAC_DRIVE_B");
}

TEST_F(GroupCopy, WildcopyCountsARefusedLastMatch) {
  link();
  settings.copyNewerOnly = 1;
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.DOC"}) pcWrite(name, name);
  fs::create_directory(pc + "/DIR.TXT");  // matches, but is no file
  partner.file("Disk/C.TXT", "newer on the Mac");
  age(pc + "/C.TXT", 3);
  char here[1] = "";
  listPcDirectory(here);
  activePane = PC_PANE;
  barIndex = 2;
  keyboardPushText("*.txt\r ");
  wildCopy();
  EXPECT_EQ(keyboardQueued(), 0);
  expectCounts(2, 1, 0, 0);
  EXPECT_EQ(barIndex, 2);
  EXPECT_EQ(macNames(), (Strings{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(partner.contents("Disk/C.TXT"), "newer on the Mac");
  // Esc or an empty pattern: nothing happens.
  for (const char* keys : {"\x1b", "\x7f\r"}) {
    lastRunCounts = {};
    keyboardPushText(keys);
    wildCopy();
    EXPECT_EQ(resultCode, RESULT_NONE) << keys[0];
    EXPECT_EQ(keyboardQueued(), 0);
  }
  // From the Macintosh, "*" takes every file, under its DOS name.
  partner.file("Disk/Letter to Ann", "dear Ann");
  fs::remove(pc + "/A.TXT");
  listMacFolder();
  activePane = MAC_PANE;
  settings.copyNewerOnly = 0;
  keyboardPushText("Let*\r ");
  wildCopy();
  expectCounts(1, 0, 0, 0);
  EXPECT_EQ(pcRead("LETTERT"), "dear Ann");
  EXPECT_FALSE(pcHas("A.TXT"));
}

TEST_F(GroupCopy, ATargetThatFillsStopsBothCommandsAfterTwoFiles) {
  // The Macintosh reports 10 KB free: the third file does not fit.
  link({"--free-kb", "10"});
  pcWrite("F1", std::string(1000, '1'));
  pcWrite("F2", std::string(1000, '2'));
  pcWrite("F3", std::string(20000, '3'));
  pcWrite("F4", std::string(10, '4'));  // after F3: never tried
  tag(PC_PANE, {"F1", "F2", "F3", "F4"});
  keyboardPushText(" ");
  groupCopy();
  expectCounts(2, 0, 0, 1);
  EXPECT_EQ(resultCode, ERR_DISK_FULL);
  EXPECT_EQ(macNames(), (Strings{"F1", "F2"}));
  EXPECT_EQ(tagged(PC_PANE), (Strings{"F3", "F4"}));

  // The PC disk fills in the middle of the third file of a Wildcopy.
  partner.file("Disk/A1", std::string(1000, 'a'));
  partner.file("Disk/A2", std::string(1000, 'b'));
  partner.file("Disk/A3", std::string(50000, 'c'));
  partner.file("Disk/A4", std::string(10, 'd'));
  listMacFolder();
  activePane = MAC_PANE;
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit normal, limit;
  getrlimit(RLIMIT_FSIZE, &normal);
  limit = normal;
  limit.rlim_cur = 40000;
  setrlimit(RLIMIT_FSIZE, &limit);
  keyboardPushText("A*\r ");
  wildCopy();
  setrlimit(RLIMIT_FSIZE, &normal);
  expectCounts(2, 0, 0, 1);
  EXPECT_EQ(resultCode, ERR_DISK_FULL);
  EXPECT_EQ(pcNames(), (Strings{"A1", "A2", "F1", "F2", "F3", "F4"}));
  EXPECT_EQ(pcRead("A2"), std::string(1000, 'b'));
}

TEST_F(GroupCopy, AFileFailingMidCopyIsCountedAndLeavesNoTarget) {
  // The partner hangs up in the middle of the second file.
  link({"--hangup-after", "12000"});
  partner.file("Disk/Alpha", std::string(500, 'a'));
  partner.file("Disk/Beta", std::string(40000, 'b'));
  partner.file("Disk/Gamma", std::string(500, 'c'));
  tag(MAC_PANE, {"Alpha", "Beta", "Gamma"});
  keyboardPushText(" ");
  groupCopy();
  expectCounts(1, 0, 0, 1);
  EXPECT_EQ(resultCode, ERR_COMMUNICATION);
  EXPECT_EQ(pcNames(), Strings{"ALPHA"});  // nothing left of Beta; Gamma not tried
  EXPECT_EQ(tagged(MAC_PANE), (Strings{"Beta", "Gamma"}));
  EXPECT_EQ(pcRead("ALPHA"), std::string(500, 'a'));
}

// Esc between two files ends the run there; no file counts as failed.
// The operator presses Esc once the first file has arrived.
std::string firstTarget;
int stopOnceFirstArrived() { return fs::exists(firstTarget); }

TEST_F(GroupCopy, EscBetweenFilesStopsWithoutAFailure) {
  link();
  for (const char* name : {"P1", "P2", "P3"}) pcWrite(name, "small");
  for (int group = 0; group < 2; ++group) {
    for (const char* name : {"P1", "P2", "P3"}) fs::remove(partner.root + "/Disk/" + name);
    tag(PC_PANE, {"P1", "P2", "P3"});
    firstTarget = partner.root + "/Disk/P1";
    copyHooks.stopRequested = stopOnceFirstArrived;
    keyboardPushText(group ? " " : "P*\r ");
    if (group) {
      groupCopy();
      EXPECT_EQ(tagged(PC_PANE), (Strings{"P2", "P3"}));
    } else {
      wildCopy();
    }
    expectCounts(1, 0, 0, 0);
    EXPECT_EQ(resultCode, ERR_COPY_ABORTED) << group;
    EXPECT_EQ(macNames(), Strings{"P1"}) << group;
  }
}

// The teletype as the last block of the run found it (the summary clears
// it afterwards).
std::string duringCopy;
void keepScreen(uint32_t) { duringCopy = screenRows(); }

// Names that give one DOS name: in pane order the first keeps it, every
// later one gets the next free name of the "~N" form, both in Wildcopy and
// in the group Copy, and its Ready line shows it.
TEST_F(GroupCopy, CollidingNamesOfOneRunEachGetTheirOwnFile) {
  link();
  struct Case {
    const char* what;
    Strings macNames;
    Strings dosNames;  // in pane order
  } cases[] = {
      {"two", {"Mac Text", "Mac Text Renamed"}, {"MACTEXT", "MACTEX~1"}},
      {"three", {"Mac Text", "Mac Text 2", "Mac Text 3"}, {"MACTEXT", "MACTEX~1", "MACTEX~2"}},
      {"ten",
       {"Mac Text 0", "Mac Text 1", "Mac Text 2", "Mac Text 3", "Mac Text 4", "Mac Text 5",
        "Mac Text 6", "Mac Text 7", "Mac Text 8", "Mac Text 9"},
       {"MACTEXT", "MACTEX~1", "MACTEX~2", "MACTEX~3", "MACTEX~4", "MACTEX~5", "MACTEX~6",
        "MACTEX~7", "MACTEX~8", "MACTEX~9"}},
      {"eleven: two digits, one base character fewer",
       {"Mac Text 0", "Mac Text 1", "Mac Text 2", "Mac Text 3", "Mac Text 4", "Mac Text 5",
        "Mac Text 6", "Mac Text 7", "Mac Text 8", "Mac Text 9", "Mac Text A"},
       {"MACTEXT", "MACTEX~1", "MACTEX~2", "MACTEX~3", "MACTEX~4", "MACTEX~5", "MACTEX~6",
        "MACTEX~7", "MACTEX~8", "MACTEX~9", "MACTE~10"}},
      {"an extension and a short base",
       {"A.txt", "a.TXT", "a.txt"},
       {"A.TXT", "A~1.TXT", "A~2.TXT"}},
  };
  for (int group = 0; group < 2; ++group) {
    for (const Case& c : cases) {
      std::string what = std::string(c.what) + (group ? ", group Copy" : ", Wildcopy");
      fs::remove_all(partner.root + "/Disk");
      fs::create_directory(partner.root + "/Disk");
      for (const std::string& f : pcNames()) fs::remove(pc + "/" + f);
      for (const std::string& name : c.macNames) partner.file("Disk/" + name, "from " + name);
      tag(MAC_PANE, c.macNames);
      Strings order;
      for (int i = 0; i < paneCount[MAC_PANE]; ++i) {
        if (macEntries[i].kind != KIND_FOLDER && macEntries[i].kind != KIND_VOLUME)
          order.push_back(macEntries[i].name);
      }
      ASSERT_EQ(order.size(), c.dosNames.size()) << what;
      copyHooks.blockStarted = keepScreen;
      keyboardPushText(group ? " " : "*\r ");
      if (group) {
        groupCopy();
      } else {
        wildCopy();
      }
      EXPECT_EQ(lastRunCounts.copied, c.dosNames.size()) << what;
      EXPECT_EQ(lastRunCounts.failed, 0) << what;
      Strings expected = c.dosNames;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(pcNames(), expected) << what;
      for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(pcRead(c.dosNames[i]), "from " + order[i]) << what << " " << c.dosNames[i];
      }
      std::string last = order.back() + " as " + c.dosNames.back();
      EXPECT_NE(duringCopy.find(last), std::string::npos) << what << "\n" << duringCopy;
    }
  }
}

// A name that was on the PC before the run is no collision of the run: the
// first file to give it follows the overwrite options; the unique names
// pass over every name the PC holds.
TEST_F(GroupCopy, ANameOnThePcBeforeTheRunFollowsTheOverwriteOptions) {
  link();
  partner.file("Disk/Mac Text", "first");
  partner.file("Disk/Mac Text Renamed", "second");
  struct Case {
    const char* what;
    int confirm;
    KeyCode answer;
    Strings names;      // the PC afterwards
    const char* text;   // MACTEXT afterwards
    const char* alias;  // MACTEX~2 afterwards, empty for none
  } cases[] = {
      {"replaced without a question",
       0,
       'N',
       {"MACTEXT", "MACTEX~1", "MACTEX~2"},
       "first",
       "second"},
      {"replaced after Y", 1, 'Y', {"MACTEXT", "MACTEX~1", "MACTEX~2"}, "first", "second"},
      {"declined twice", 1, 'N', {"MACTEXT", "MACTEX~1"}, "old", ""},
  };
  for (const Case& c : cases) {
    for (const std::string& f : pcNames()) fs::remove(pc + "/" + f);
    pcWrite("MACTEXT", "old");
    pcWrite("MACTEX~1", "another old one");
    settings.confirmOverwrite = static_cast<uint16_t>(c.confirm);
    declined = c.answer;
    listMacFolder();
    activePane = MAC_PANE;
    keyboardPushText("*\r ");
    wildCopy();
    EXPECT_EQ(pcNames(), c.names) << c.what;
    EXPECT_EQ(pcRead("MACTEXT"), c.text) << c.what;
    EXPECT_EQ(pcRead("MACTEX~1"), "another old one") << c.what;
    if (c.alias[0] != '\0') {
      EXPECT_EQ(pcRead("MACTEX~2"), c.alias) << c.what;
    }
  }
  // Outside a run a copy replaces as it always did.
  settings.confirmOverwrite = 0;
  listMacFolder();
  activePane = MAC_PANE;
  ASSERT_EQ(receive("Mac Text Renamed"), 1) << resultCode;
  EXPECT_EQ(pcRead("MACTEXT"), "second");
}

// A PC directory the pane cannot hold whole: both commands count the
// entries left out, whatever they copied.
TEST_F(GroupCopy, BothCommandsCountTheEntriesThePaneLeftOut) {
  link();
  for (int i = 0; i < 515; ++i) pcWrite("F" + std::to_string(i), "x");
  for (int group = 0; group < 2; ++group) {
    tag(PC_PANE, {"F1", "F2"});
    ASSERT_EQ(paneLeftOut[PC_PANE], 5);
    keyboardPushText(group ? " " : "F1\r ");
    if (group) {
      groupCopy();
    } else {
      wildCopy();
    }
    EXPECT_EQ(lastRunCounts.copied, group ? 2 : 1) << group;
    EXPECT_EQ(lastRunCounts.failed, 0) << group;
    EXPECT_EQ(lastRunCounts.leftOut, 5) << group;
  }
}

}  // namespace
