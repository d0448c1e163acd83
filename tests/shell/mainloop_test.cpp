#include "shell/mainloop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../link/partner_link.h"
#include "core/state.h"
#include "files/lists.h"
#include "files/log.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/commandbar.h"
#include "screen/textscreen.h"
#include "shell/startup.h"

namespace {

using Strings = std::vector<std::string>;

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    headlessBegin();
    detectVideo();
    ASSERT_TRUE(allocateBuffers());
    activePane = previousPane = PC_PANE;
    barIndex = previousBarIndex = 0;
    paneCount[0] = paneCount[1] = 0;
    paneTop[0] = paneTop[1] = 0;
    linkUp = 0;
    groupMode = 0;
    commandLetter = 'H';
    macPath[0] = 0;
  }
  // Runs passes until Quit or until the queued keys are used up.
  int passesUntilQuit() {
    int passes = 0;
    while (keyboardQueued() > 0) {
      ++passes;
      if (!mainLoopPass()) return passes;
    }
    return 0;
  }
};

TEST_F(MainLoop, QuitByLetterCtrlLetterEscAndEnter) {
  struct Case {
    std::vector<uint16_t> keys;
    int quitsOnPass;
  } cases[] = {
      {{keyWordForAscii('q'), keyWordForAscii('y')}, 1},
      {{keyWordForAscii('Q'), keyWordForAscii('Y')}, 1},
      {{keyWordForAscii(17), keyWordForAscii('y')}, 1},  // Ctrl-Q
      {{KEYWORD_ESC, keyWordForAscii('y')}, 1},
      {{keyWordForAscii('q'), KEYWORD_ENTER, KEYWORD_ESC, keyWordForAscii('q'),
        keyWordForAscii('n')},
       0},
      // Backspace on Help wraps to Quit; Enter then asks.
      {{KEYWORD_BACKSPACE, KEYWORD_ENTER, keyWordForAscii('y')}, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    for (uint16_t k : c.keys) keyboardPush(k);
    EXPECT_EQ(passesUntilQuit(), c.quitsOnPass) << std::hex << c.keys[0];
    EXPECT_EQ(keyboardQueued(), 0);
  }
}

TEST_F(MainLoop, QuitQuestionOnTheMessageLine) {
  keyboardPushText("qn");
  EXPECT_EQ(mainLoopPass(), 1);
  EXPECT_EQ(headlessRowText(23).substr(0, 21), "Ok to quit?  (Y/N) N ");
  EXPECT_EQ(commandLetter, 'Q');  // typing the letter moved the command cursor
  keyboardPushText(" ");
  mainLoopPass();
  EXPECT_EQ(commandLetter, 'H');  // Space after Quit wraps to Help
  EXPECT_EQ(headlessRowText(23).substr(0, 14), "  COM1: 57600 ");
}

TEST_F(MainLoop, GroupModeBarAndLeaving) {
  keyboardPushText("g");
  mainLoopPass();
  EXPECT_EQ(groupMode, 1);
  EXPECT_EQ(commandLetter, 'H');
  EXPECT_EQ(headlessRowText(24).substr(0, 30), "CMDS: Help Copy X-late Erase T");
  EXPECT_EQ(headlessRowText(23), std::string(80, ' '));
  keyboardPush(KEYWORD_BACKSPACE);
  mainLoopPass();
  EXPECT_EQ(commandLetter, 'Q');
  keyboardPushText("u");      // Unwildtag: the cursor moves there
  keyboardPush(KEYWORD_ESC);  // and Esc cancels its prompt
  mainLoopPass();
  EXPECT_EQ(commandLetter, 'U');
  keyboardPush(KEYWORD_ESC);  // Esc leaves Group mode, no question
  mainLoopPass();
  EXPECT_EQ(groupMode, 0);
  EXPECT_EQ(headlessRowText(24).substr(0, 20), "CMDS: Help Log Tree ");
  for (int column = 0; column < 80; ++column) {  // no primary word carries U: none selected
    EXPECT_NE(headlessAttr(24, column), 0x70) << column;
  }
  keyboardPush(KEYWORD_ENTER);  // Enter on a letter the bar lacks does nothing
  EXPECT_EQ(mainLoopPass(), 1);
  EXPECT_EQ(groupMode, 0);
}

TEST_F(MainLoop, EjectOrEraseByPane) {
  MacPartner partner;  // keys on the Macintosh pane probe the link
  ASSERT_TRUE(partner.start());
  keyboardPushText("x");
  mainLoopPass();
  EXPECT_STREQ(primaryEraseWord, "Erase");
  activePane = MAC_PANE;
  macPaneFolder[0] = '\0';
  keyboardPushText("x");
  mainLoopPass();
  EXPECT_STREQ(primaryEraseWord, "Eject");
  EXPECT_NE(headlessRowText(24).find("Eject Rename"), std::string::npos);
  // The word follows the folder the pane lists, not the partner's answer
  // to the last probe (a restarted partner answers at volume level).
  std::strcpy(macPaneFolder, "Disk:");
  keyboardPushText("x");
  mainLoopPass();
  EXPECT_STREQ(macPath, "");
  EXPECT_STREQ(primaryEraseWord, "Erase");
  macPaneFolder[0] = '\0';
}

// V, E and R on the Macintosh pane wait for the link; on the PC pane E asks
// and reloads the pane; the group E asks its own question.
TEST_F(MainLoop, ViewEraseAndRenameKeys) {
  MacPartner partner;  // its temporary folder only
  std::string pc = partner.dir + "/pc";
  fs::create_directory(pc);
  std::ofstream(pc + "/A.TXT") << "a";
  std::ofstream(pc + "/B.TXT") << "b";
  fs::path saved = fs::current_path();
  fs::current_path(pc);
  dosInitDrives();
  static std::vector<std::string> questions;
  questions.clear();
  keyboardWhenEmpty([] {
    std::string line = headlessRowText(23);
    if (line.find("(Y/N) N") != std::string::npos) {  // not answered yet
      questions.push_back(line.substr(0, line.find("  (Y/N)")));
      keyboardPushText(line.find("tagged") != std::string::npos ? "n" : "y");
    }
  });
  activePane = MAC_PANE;
  paneCount[MAC_PANE] = 1;
  macEntries[0] = MacEntry{};
  std::strcpy(macEntries[0].name, "Report");
  for (KeyCode key : {'V', 'E', 'R'}) EXPECT_EQ(runCommandKey(key), 1);
  EXPECT_EQ(questions, Strings{});
  char here[1] = "";
  listPcDirectory(here);
  activePane = PC_PANE;
  barIndex = static_cast<int16_t>(paneCount[PC_PANE] - 2);  // A.TXT, after . and ..
  keyboardPushText("e");
  mainLoopPass();
  EXPECT_FALSE(fs::exists(pc + "/A.TXT"));
  EXPECT_EQ(std::string(pcEntries[paneCount[PC_PANE] - 1].name), "B.TXT");  // reloaded
  keyboardPushText("ge");
  mainLoopPass();
  mainLoopPass();
  EXPECT_EQ(questions, (Strings{"Ok to Erase A.TXT?", "Ok to erase tagged files?"}));
  keyboardWhenEmpty(nullptr);
  fs::current_path(saved);
  dosInitDrives();
}

TEST(Switches, OnlyASingleSlashE) {
  struct Case {
    std::vector<const char*> args;
    int given;
  } cases[] = {
      {{"ztmac", "/E"}, 1},  {{"ztmac", "/e"}, 1}, {{"ztmac"}, 0},      {{"ztmac", "/E", "x"}, 0},
      {{"ztmac", "/Ex"}, 0}, {{"ztmac", "-E"}, 0}, {{"ztmac", "/"}, 0}, {{"ztmac", "E"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exceptionSwitchGiven(static_cast<int>(c.args.size()), c.args.data()), c.given)
        << c.args.size() << (c.args.size() > 1 ? c.args[1] : "");
  }
}

}  // namespace

// Group mode over a real PC folder: the keys of the group bar, the totals
// line, and tags that outlive leaving Group mode but not a new load.
TEST_F(MainLoop, GroupKeysAndHowLongTagsLast) {
  char pattern[] = "/tmp/ztmac-group-XXXXXX";
  fs::path dir = mkdtemp(pattern), saved = fs::current_path();
  fs::create_directory(dir / "SUB");
  for (const char* name : {"A.BAT", "B.TXT", "C.TXT"})
    std::ofstream(dir / name) << std::string(100, 'x');
  fs::current_path(dir);
  dosInitDrives();
  char here[1] = "";
  logPcDirectory(here);  // ".", "..", SUB, then the three files
  auto tags = [] {
    std::string s;
    for (int i = 0; i < paneCount[PC_PANE]; ++i) s += pcEntries[i].tagged ? '1' : '0';
    return s;
  };
  ASSERT_EQ(paneCount[PC_PANE], 6);
  barIndex = 2;
  keyboardPushText("gttt");  // SUB is not tagged; the bar moves on over it
  for (int i = 0; i < 4; ++i) mainLoopPass();
  EXPECT_EQ(tags(), "000110");
  keyboardPushText("r");
  mainLoopPass();  // the pass draws the totals before it reads R
  EXPECT_EQ(headlessRowText(23).substr(0, 32), "     200 Bytes in 2 Tagged files");
  EXPECT_EQ(tags(), "000001");
  EXPECT_EQ(headlessChar(7, 1), 0x1A);  // the pane was redrawn with the mark
  keyboardPushText("aq");
  mainLoopPass();
  mainLoopPass();
  EXPECT_EQ(groupMode, 0);
  EXPECT_EQ(tags(), "000111");  // leaving Group mode keeps them
  keyboardPushText("g");
  mainLoopPass();
  keyboardPushText("w*.TXT");
  keyboardPush(KEYWORD_ENTER);
  keyboardPushText("u");
  keyboardPushText("*.BAT");
  keyboardPush(KEYWORD_ENTER);
  mainLoopPass();
  mainLoopPass();
  EXPECT_EQ(tags(), "000011");
  keyboardPushText("ql");  // the bar is on a file: Log's default reloads the folder
  keyboardPush(KEYWORD_ENTER);
  mainLoopPass();
  mainLoopPass();
  EXPECT_EQ(paneCount[PC_PANE], 6);
  EXPECT_EQ(tags(), "000000");
  fs::current_path(saved);
  dosInitDrives();
  fs::remove_all(dir);
}
