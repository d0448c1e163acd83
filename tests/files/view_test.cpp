// View on both sides against the real macpartner: line ends, the top bit,
// pause and resume, Esc, and the refusals.
#include "files/view.h"

#include "filecommands.h"

namespace {

using View = FileCommands;

const char HINT[] = "             Press Any Key to Start/Stop Scrolling, <ESC> to Exit.";

// Views the entry under the bar, typing a key at "Done. Press any key" and
// keeping the screen shown then (empty when it never came).
std::string viewToDone() {
  static std::string atDone;
  atDone.clear();
  keyRefill() = [] {
    if (screenRow(23) == "Done. Press any key" && atDone.empty()) {
      for (int r = 0; r < 24; ++r) atDone += screenRow(r) + "\n";
      keyboardPushText("z");
    }
  };
  keyboardWhenEmpty(callKeyRefill);
  EXPECT_EQ(viewCommand(), 1) << resultCode;
  return atDone;
}

TEST_F(View, MacintoshLinesEndInCrAndTheTopBitIsCleared) {
  link();
  partner.file("Disk/Note", "one\rtwo\r\xC1\xE2\xB1\r");
  ASSERT_GE(onMac("Note"), 0);
  size_t mark = partner.mark();
  std::string shown = viewToDone();
  const std::string done = "Done. Press any key\n";
  EXPECT_EQ(shown, "one\ntwo\nAb1\n" + std::string(20, '\n') + done);
  EXPECT_EQ(partner.codesSince(mark), (Strings{"00", "01", "03", "02"}));
  // The same bytes on the PC come as they are: a lone CR only returns.
  pcWrite("NOTE", "one\rtwo\r\n\xC1\xE2");
  ASSERT_GE(onPc("NOTE"), 0);
  shown = viewToDone();
  EXPECT_EQ(shown, "two\nAb\n" + std::string(21, '\n') + done);
  EXPECT_EQ(headlessBeeps(), 2);
  // The main screen is back.
  EXPECT_EQ(headlessText(24, 0, 6), "CMDS: ");
  EXPECT_NE(headlessRowText(24).substr(0, 20), std::string(HINT).substr(0, 20));
}

TEST_F(View, HintRowAndAMacBinarySettingStillShowsTheText) {
  link();
  settings.transferMethod = 1;
  partner.file("Disk/Plain", "hello\r");
  ASSERT_GE(onMac("Plain"), 0);
  static std::string hint, text;
  static uint8_t hintAttr;
  keyRefill() = [] {
    if (screenRow(23) != "Done. Press any key") return;
    hint = screenRow(24);
    text = screenRow(0) + "|" + screenRow(1);
    hintAttr = headlessAttr(24, 0);
    keyboardPushText("z");
  };
  keyboardWhenEmpty(callKeyRefill);
  EXPECT_EQ(viewCommand(), 1);
  EXPECT_EQ(text, "hello|");  // the data fork, no MacBinary header
  EXPECT_EQ(hint, HINT);
  EXPECT_EQ(hintAttr, 0x70);
  EXPECT_EQ(settings.transferMethod, 1);
}

// A key pauses, Enter does nothing, a key resumes, Esc ends at once without
// the "Done" line; the Macintosh file left open is closed.
TEST_F(View, PauseResumeAndEsc) {
  link();
  partner.file("Disk/Long", std::string(3000, 'x'));
  ASSERT_GE(onMac("Long"), 0);
  static int step;
  static std::vector<std::string> seen;
  step = 0;
  seen.clear();
  keyRefill() = [] {
    if (screenRow(24) != HINT) return;  // the partner's waits poll too
    std::string top = screenRow(0);
    switch (step++) {
      case 0: keyboardPushText("p"); break;  // after the first character
      case 1:
        seen.push_back(top);
        keyboardPush(KEYWORD_ENTER);
        break;  // paused
      case 2:
        seen.push_back(top);
        keyboardPushText("r");
        break;  // still paused
      default:
        if (top.size() == 11) {
          seen.push_back(top);
          keyboardPush(KEYWORD_ESC);
        }
        if (screenRow(23) == "Done. Press any key") {
          seen.push_back("done");
          keyboardPushText("z");
        }
    }
  };
  keyboardWhenEmpty(callKeyRefill);
  size_t mark = partner.mark();
  EXPECT_EQ(viewCommand(), 1);
  EXPECT_EQ(seen, (Strings{"x", "x", std::string(11, 'x')}));
  // One block read of six, then the close.
  EXPECT_EQ(partner.codesSince(mark), (Strings{"00", "01", "03", "02"}));
}

TEST_F(View, RefusalsAndAnEmptyPane) {
  link();
  partner.folder("Disk/Sub");
  partner.file("Disk/Gone", "soon");
  fs::create_directory(pc + "/WORK");
  listMacFolder();
  struct Case {
    int pane;
    const char* name;
    int16_t code;
  } cases[] = {
      {PC_PANE, "WORK", ERR_VIEW_DIRECTORY},
      {MAC_PANE, "Sub:", ERR_VIEW_DIRECTORY},
      {MAC_PANE, "::", ERR_VIEW_DIRECTORY},
      {MAC_PANE, "Gone", ERR_FILE_CREATE},  // vanished since it was listed
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.pane == PC_PANE ? onPc(c.name) : onMac(c.name), 0) << c.name;
    if (std::string(c.name) == "Gone") fs::remove(partner.root + "/Disk/Gone");
    EXPECT_EQ(viewCommand(), 0) << c.name;
    EXPECT_EQ(resultCode, c.code) << c.name;
  }
  activePane = PC_PANE;
  paneCount[PC_PANE] = 0;
  EXPECT_EQ(viewCommand(), 1);
  EXPECT_EQ(resultCode, 0);
}

}  // namespace
