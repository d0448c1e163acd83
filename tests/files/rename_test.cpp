// Rename on both sides against the real macpartner and a real PC folder.
#include "files/rename.h"

#include "filecommands.h"

namespace {

using Rename = FileCommands;

// Types the new name (and Enter) at the prompt, keeping the prompt line.
std::string& promptSeen() {
  // A function-local static, so that the captureless refill callback and the tests reach the same
  // string.
  static std::string seen;
  return seen;
}
// The name is typed only once the command has drawn its prompt and finds the keyboard empty. The
// text is kept in a static because the callback runs after this function has returned. An empty
// promptSeen means not yet typed: the first refill stores row 23 and queues the name with Enter,
// and later refills add nothing until the next typeName.
void typeName(const std::string& name) {
  static std::string typed;
  typed = name;
  promptSeen().clear();
  keyRefill() = [] {
    if (promptSeen().empty()) {
      promptSeen() = screenRow(23);
      keyboardPushText(typed.c_str());
      keyboardPush(KEYWORD_ENTER);
    }
  };
  keyboardWhenEmpty(callKeyRefill);
}

TEST_F(Rename, PcNamesBecomeDosNamesAndKeepTheirTag) {
  struct Case {
    const char* typed;
    const char* becomes;
  } cases[] = {
      {"a+b.txt", "A-B.TXT"},
      {"my file.txt", "MYFILE.TXT"},
      {"verylongname.text", "VERYLONG.TEX"},
  };
  pcWrite("OLD", "contents");
  const char* current = "OLD";
  // Each case renames the result of the one before, OLD to A-B.TXT to MYFILE.TXT to VERYLONG.TEX,
  // so current has to follow the file.
  for (const Case& c : cases) {
    ASSERT_GE(onPc(current), 0) << current;
    pcEntries[barIndex].tagged = 1;
    typeName(c.typed);
    EXPECT_EQ(renameCommand(), 1) << c.typed << " " << resultCode;
    EXPECT_EQ(promptSeen(), std::string("Rename  ") + current + "  to");
    EXPECT_EQ(pcNames(), Strings{c.becomes});
    int16_t at = find(PC_PANE, c.becomes);  // the table, not listed again
    ASSERT_GE(at, 0) << c.becomes;
    EXPECT_EQ(pcEntries[at].tagged, 1);
    current = c.becomes;
  }
}

TEST_F(Rename, PcRefusals) {
  pcWrite("A.TXT", "a");
  pcWrite("B.TXT", "b");
  fs::create_directory(pc + "/WORK");
  ASSERT_GE(onPc("A.TXT"), 0);
  // The name is folded to B.TXT before it is tried, so it collides with the existing file.
  typeName("b.txt");
  EXPECT_EQ(renameCommand(), 0);
  EXPECT_EQ(resultCode, ERR_RENAME);
  EXPECT_EQ(std::string(pcEntries[barIndex].name), "A.TXT");
  ASSERT_GE(onPc("WORK"), 0);
  // No new name is typed for this call, because a directory is refused without one.
  EXPECT_EQ(renameCommand(), 0);
  EXPECT_EQ(resultCode, ERR_RENAME_DIRECTORY);
  // Esc and an empty name do nothing.
  ASSERT_GE(onPc("A.TXT"), 0);
  keyboardPush(KEYWORD_ESC);
  // A cancelled prompt returns 1 just as a rename does; only a refusal returns 0.
  EXPECT_EQ(renameCommand(), 1);
  keyboardPush(KEYWORD_ENTER);
  EXPECT_EQ(renameCommand(), 1);
  EXPECT_EQ(resultCode, 0);
  EXPECT_EQ(pcNames(), (Strings{"A.TXT", "B.TXT", "WORK"}));
}

TEST_F(Rename, MacintoshNamesStayAsTypedAndTheListIsReloaded) {
  link();
  partner.file("Disk/Report", "r");
  partner.file("Disk/Other", "o");
  partner.file("Disk/Locked", "l");
  readOnly(partner.root + "/Disk/Locked");
  partner.folder("Disk/Sub");
  ASSERT_GE(onMac("Report"), 0);
  // The tag goes on an entry that is not renamed, to show that the reload drops tags across the
  // table, unlike the PC side, which edits its entry in place.
  macEntries[find(MAC_PANE, "Other")].tagged = 1;
  typeName("my file.txt");
  EXPECT_EQ(renameCommand(), 1) << resultCode;
  EXPECT_EQ(promptSeen(), "Rename  Report  to");
  EXPECT_EQ(macNames(), (Strings{"Locked", "Other", "Sub", "my file.txt"}));
  EXPECT_GE(find(MAC_PANE, "my file.txt"), 0);
  EXPECT_EQ(macEntries[find(MAC_PANE, "Other")].tagged, 0);  // listed again
  struct Case {
    const char* name;
    const char* typed;
    int16_t code;
  } cases[] = {
      {"Other", "Locked", ERR_RENAME},  // the name exists
      {"Locked", "Free", ERR_RENAME},   // a locked file keeps its name
      {"Sub:", "Folder", ERR_RENAME_DIRECTORY},
  };
  // In the table a folder carries a trailing colon, so Sub is looked up as "Sub:".
  for (const Case& c : cases) {
    ASSERT_GE(onMac(c.name), 0) << c.name;
    typeName(c.typed);
    EXPECT_EQ(renameCommand(), 0) << c.name;
    EXPECT_EQ(resultCode, c.code) << c.name;
  }
  // The callback outlives typeName, so it is dropped once no more names are to be typed.
  keyRefill() = nullptr;
  EXPECT_EQ(macNames(), (Strings{"Locked", "Other", "Sub", "my file.txt"}));
}

}  // namespace
