// Erase and Eject against the real macpartner and real PC folders: the
// questions, what goes and what stays, every refusal, and the group Erase.
#include "files/erase.h"

#include "filecommands.h"

namespace {

using Erase = FileCommands;

// Answers the question with the key and any error with a key, keeping the
// question and the error line as they were shown.
struct Answers {
  std::string question, error;
};
// A static inside a function, so the key callback can reach the same record as the test without
// capturing anything.
Answers& answers() {
  static Answers a;
  return a;
}
// Sets up the replies for the next command; call it before each one, since it also clears what was
// kept from the last. The answer is static because the callback runs after this function has
// returned.
void answerWith(const char* key) {
  static std::string answer;
  answer = key;
  answers() = Answers{};
  keyRefill() = [] {
    // Row 23 is the message line. A question is answered only while none has been kept, so a
    // second one gets no key; an error gets a key each time, and the latest text is kept.
    std::string line = screenRow(23);
    if (line.find("(Y/N)") != std::string::npos && answers().question.empty()) {
      answers().question = line;
      keyboardPushText(answer.c_str());
    } else if (line.find("Press any key...") != std::string::npos) {
      answers().error = line;
      keyboardPushText("k");
    }
  };
  keyboardWhenEmpty(callKeyRefill);
}

// One entry to erase and what must be seen. The erased value is both the result expected from
// eraseEntry() and whether the entry is gone from the disk afterwards.
struct Case {
  const char* name;
  const char* question;
  int erased;
  const char* error;  // the message line of a refusal, "" for none
};

TEST_F(Erase, PcFilesAndDirectories) {
  pcWrite("A.TXT", "a");
  pcWrite("LOCKED.TXT", "r");
  readOnly(pc + "/LOCKED.TXT");
  fs::create_directories(pc + "/EMPTY");
  fs::create_directories(pc + "/FULL");
  pcWrite("FULL/KEEP", "k");
  const Case cases[] = {
      {"A.TXT", "Ok to Erase A.TXT?  (Y/N) N", 1, ""},
      {"LOCKED.TXT", "Ok to Erase LOCKED.TXT?  (Y/N) N", 0,
       " File marked as read only! Press any key..."},
      {"EMPTY", "Ok to Erase  subdirectory EMPTY?  (Y/N) N", 1, ""},
      {"FULL", "Ok to Erase  subdirectory FULL?  (Y/N) N", 0,
       " Directory/Folder is not empty. Press any key..."},
  };
  for (const Case& c : cases) {
    // onPc() lists the folder again for each case, so the bar index is right although earlier
    // cases removed entries.
    ASSERT_GE(onPc(c.name), 0) << c.name;
    answerWith("y");
    EXPECT_EQ(eraseEntry(0), c.erased) << c.name;
    EXPECT_EQ(answers().question, c.question);
    EXPECT_EQ(answers().error, c.error);
    EXPECT_EQ(fs::exists(pc + "/" + c.name), !c.erased) << c.name;
  }
  EXPECT_EQ(pcNames(), (Strings{"FULL", "LOCKED.TXT"}));
  EXPECT_TRUE(fs::exists(pc + "/FULL/KEEP"));
  // No keeps the file; so does any key but Y.
  for (const char* key : {"n", "\r", "\x1b", "x"}) {
    // LOCKED.TXT would be refused after a Y, so the empty error text shows that the command ended
    // at the question.
    ASSERT_GE(onPc("LOCKED.TXT"), 0);
    answerWith(key);
    EXPECT_EQ(eraseEntry(0), 0);
    EXPECT_EQ(resultCode, 0);
    EXPECT_EQ(answers().error, "");
  }
  EXPECT_EQ(pcNames(), (Strings{"FULL", "LOCKED.TXT"}));
}

// Both entries are confirmed with Y and must be refused as not empty: "." holds EMPTY, and ".."
// holds SUB.
TEST_F(Erase, TheDotEntriesOfASubdirectoryRemoveNothing) {
  fs::create_directories(pc + "/SUB/EMPTY");
  fs::current_path(pc + "/SUB");
  // Run again after the move, so that the current DOS directory becomes SUB.
  dosInitDrives();
  for (const char* name : {".", ".."}) {
    ASSERT_GE(onPc(name), 0) << name;
    answerWith("y");
    EXPECT_EQ(eraseEntry(0), 0) << name;
    EXPECT_EQ(resultCode, ERR_NOT_EMPTY) << name;
  }
  EXPECT_TRUE(fs::exists(pc + "/SUB/EMPTY"));
}

TEST_F(Erase, MacintoshFilesAndFolders) {
  link();
  partner.file("Disk/Report", "r");
  partner.file("Disk/Locked", "l");
  readOnly(partner.root + "/Disk/Locked");
  partner.folder("Disk/Empty");
  partner.file("Disk/Full/Keep", "k");
  const Case cases[] = {
      {"Report", "Ok to Erase Report?  (Y/N) N", 1, ""},
      {"Locked", "Ok to Erase Locked?  (Y/N) N", 0, " File marked as read only! Press any key..."},
      {"Empty:", "Ok to Erase  folder Empty:?  (Y/N) N", 1, ""},
      {"Full:", "Ok to Erase  folder Full:?  (Y/N) N", 0,
       " Directory/Folder is not empty. Press any key..."},
      // The synthetic entries name the volume level and the folder above:
      // nothing is sent for them.
      {":", "Ok to Erase  folder :?  (Y/N) N", 0,
       " Directory/Folder is not empty. Press any key..."},
      {"::", "Ok to Erase  folder ::?  (Y/N) N", 0,
       " Directory/Folder is not empty. Press any key..."},
  };
  for (const Case& c : cases) {
    ASSERT_GE(onMac(c.name), 0) << c.name;
    // Taken after onMac() has listed the folder, so codesSince() reports just the requests that
    // the erase itself sends.
    size_t mark = partner.mark();
    answerWith("y");
    EXPECT_EQ(eraseEntry(0), c.erased) << c.name;
    EXPECT_EQ(answers().question, c.question);
    EXPECT_EQ(answers().error, c.error);
    // Only ":" and "::" begin with a colon; real folders such as "Empty:" end with one and do need
    // requests.
    if (c.name[0] == ':') {
      EXPECT_EQ(partner.codesSince(mark), Strings{}) << c.name;
    }
  }
  EXPECT_EQ(macNames(), (Strings{"Full", "Locked"}));
  EXPECT_TRUE(fs::exists(partner.root + "/Disk/Full/Keep"));
  EXPECT_EQ(names(partner.root), (Strings{"Disk"}));
}

TEST_F(Erase, EjectHidesOnlyThatVolume) {
  partner.file("Disk/Keep", "k");
  partner.file("Other/File", "f");
  // Enters the volume level instead of a volume. There onMac() finds macPath empty and puts
  // "Eject" into primaryEraseWord, which the question then shows.
  link(":");
  ASSERT_GE(onMac("Disk:"), 0);
  answerWith("y");
  EXPECT_EQ(eraseEntry(0), 1) << resultCode;
  EXPECT_EQ(answers().question, "Ok to Eject  Volume Disk:?  (Y/N) N");
  // Lists the volumes afresh: Disk must be missing from the partner's answer, not just from the
  // old pane.
  listMacFolder();
  EXPECT_EQ(find(MAC_PANE, "Disk:"), -1);
  EXPECT_GE(find(MAC_PANE, "Other:"), 0);
  EXPECT_EQ(names(partner.root + "/Disk"), (Strings{"Keep"}));  // only hidden
}

// Five tagged files, the third read-only: its refusal is shown and waits for
// a key, the other four go, and the pane comes back untagged.
TEST_F(Erase, GroupEraseGoesOnPastARefusal) {
  for (const char* n : {"A", "B", "C", "D", "E", "KEEP"}) pcWrite(n, n);
  readOnly(pc + "/C");
  fs::create_directory(pc + "/DIR");
  onPc("A");
  for (int i = 0; i < paneCount[PC_PANE]; ++i) {
    PcEntry& e = pcEntries[i];
    // Leaves out the directories, "." and ".." among them, and KEEP, which leaves the five files A
    // to E.
    e.tagged = e.attr != ATTR_DIRECTORY && std::string(e.name) != "KEEP";
  }
  // Nine entries are listed here and five will remain, so 4 is the last index that is still valid
  // afterwards.
  barIndex = 4;
  answerWith("y");
  groupErase();
  EXPECT_EQ(answers().question, "Ok to erase tagged files?  (Y/N) N");
  EXPECT_EQ(answers().error, " File marked as read only! Press any key...");
  EXPECT_EQ(pcNames(), (Strings{"C", "DIR", "KEEP"}));
  EXPECT_EQ(paneCount[PC_PANE], 5);  // with . and ..
  for (int i = 0; i < paneCount[PC_PANE]; ++i)
    EXPECT_EQ(pcEntries[i].tagged, 0) << pcEntries[i].name;
  EXPECT_EQ(barIndex, 4);  // put back; the main loop clamps it
  // Answered No, nothing happens.
  pcEntries[find(PC_PANE, "KEEP")].tagged = 1;
  // KEEP is writable and tagged, so only the answer No can save it.
  answerWith("n");
  groupErase();
  EXPECT_EQ(pcNames(), (Strings{"C", "DIR", "KEEP"}));
}

// A directory of 520 files lists 510 of them beside . and ..: All and
// Erase take those, and the end says how many were left out.
TEST_F(Erase, GroupEraseSaysHowManyEntriesThePaneLeftOut) {
  for (int i = 0; i < 520; ++i) pcWrite("F" + std::to_string(i), "x");
  onPc("F0");
  ASSERT_EQ(paneLeftOut[PC_PANE], 10);
  for (int i = 0; i < paneCount[PC_PANE]; ++i) pcEntries[i].tagged = pcEntries[i].attr != 0x10;
  answerWith("y");
  groupErase();
  EXPECT_EQ(answers().error,
            "10 entries not listed (a pane holds 512), so not tried. Press any key...");
  EXPECT_EQ(pcNames().size(), 10u);
  EXPECT_EQ(paneLeftOut[PC_PANE], 0);
  // A pane that holds every entry ends without that line.
  for (int i = 0; i < paneCount[PC_PANE]; ++i) pcEntries[i].tagged = pcEntries[i].attr != 0x10;
  answerWith("y");
  groupErase();
  EXPECT_EQ(answers().error, "");
  EXPECT_TRUE(pcNames().empty());
}

TEST_F(Erase, EscStopsAGroupEraseAtTheNextFile) {
  for (const char* n : {"A", "B", "C", "D", "E"}) pcWrite(n, n);
  onPc("A");
  // Every entry is tagged, the dot entries too; all tags must be gone after the stop.
  for (int i = 0; i < paneCount[PC_PANE]; ++i) pcEntries[i].tagged = 1;
  static std::string stopped;
  // The string is static and would keep its text if the test ran twice in one process.
  stopped.clear();
  keyRefill() = [] {
    std::string line = screenRow(23);
    if (line.find("(Y/N)") != std::string::npos) keyboardPushText("y");
    // Esc is typed while C is named on the message line. C survives along with D and E, so the key
    // is seen after the name is shown but before that file is erased.
    if (line == "Erasing C...") keyboardPush(KEYWORD_ESC);
    if (line.find("Press any key...") != std::string::npos) {
      stopped = line;
      keyboardPushText("k");
    }
  };
  keyboardWhenEmpty(callKeyRefill);
  groupErase();
  EXPECT_EQ(stopped, " Erase aborted.... Press any key...");
  EXPECT_EQ(pcNames(), (Strings{"C", "D", "E"}));
  for (int i = 0; i < paneCount[PC_PANE]; ++i) EXPECT_EQ(pcEntries[i].tagged, 0);
}

TEST_F(Erase, GroupEraseOnTheMacintosh) {
  link();
  for (const char* n : {"One", "Two", "Three"}) partner.file(std::string("Disk/") + n, n);
  readOnly(partner.root + "/Disk/Two");
  onMac("One");
  for (int i = 0; i < paneCount[MAC_PANE]; ++i) {
    MacEntry& e = macEntries[i];
    // Folders and volumes stay untagged, which leaves One, Two and Three for the group. Two is
    // read-only, so it alone remains, and the listing made afterwards carries no tag for it.
    e.tagged = e.kind != KIND_FOLDER && e.kind != KIND_VOLUME;
  }
  answerWith("y");
  groupErase();
  EXPECT_EQ(answers().error, " File marked as read only! Press any key...");
  EXPECT_EQ(macNames(), (Strings{"Two"}));
  EXPECT_EQ(find(MAC_PANE, "Two"), 2);  // after ":" and "::"
  EXPECT_EQ(macEntries[2].tagged, 0);
}

}  // namespace
