// The Copy row of the primary table, with the real partner: the condition,
// the prompt, the summary, the target pane reloaded and the bar restored.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../link/pc_folder.h"
#include "copy/copyscreen.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/log.h"
#include "link/copyhooks.h"
#include "link/linkcheck.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/textscreen.h"
#include "shell/mainloop.h"

namespace {

// The key that ends the summary is queued before the copy, which would
// discard it: the copy's stop question looks at nothing here.
int neverStop() { return 0; }

TEST(CopyKey, CopiesTheFileUnderTheBarAndReloadsTheTarget) {
  MacPartner partner;
  partner.file("Disk/Alpha", "alpha\r");
  partner.file("Disk/Beta", "beta");
  ASSERT_TRUE(partner.start());
  fs::path saved;
  std::string pc = enterPcFolder(partner, &saved);
  ASSERT_TRUE(beginHeadlessSession());
  setTeletypeCopyHooks();
  copyHooks.stopRequested = neverStop;
  groupMode = 0;
  char here[1] = "";
  logPcDirectory(here);
  activePane = MAC_PANE;
  logMacFolder("Disk:");
  ASSERT_EQ(linkUp, 1);
  ASSERT_STREQ(macEntries[3].name, "Beta");
  barIndex = paneSavedBar[MAC_PANE] = 3;
  int16_t pcCountBefore = paneCount[PC_PANE];
  // Enter takes the default name; a key ends the summary.
  keyboardPush(KEYWORD_ENTER);
  keyboardPushText("x");
  dispatchKey('C');
  EXPECT_EQ(resultCode, RESULT_OK);
  EXPECT_EQ(keyboardQueued(), 0);
  std::ifstream in(pc + "/BETA");
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "beta");
  EXPECT_EQ(paneCount[PC_PANE], pcCountBefore + 1);
  EXPECT_EQ(barIndex, 3);
  EXPECT_GE(headlessBeeps(), 1);
  // Cancelled at the prompt: no summary (its key stays queued).
  keyboardPush(KEYWORD_ESC);
  keyboardPushText("z");
  dispatchKey('C');
  EXPECT_EQ(resultCode, RESULT_NONE);
  EXPECT_EQ(keyboardQueued(), 1);
  keyboardClear();
  // Without the link the key does nothing.
  linkUp = 0;
  keyboardPush(KEYWORD_ENTER);
  dispatchKey('C');
  EXPECT_EQ(keyboardQueued(), 1);
  keyboardClear();
  setTeletypeCopyHooks();
  leavePcFolder(saved);
}

// The message line each time a key is awaited; the key is an "n".
std::vector<std::string> awaited;
void answerNo() {
  awaited.push_back(headlessRowText(23));
  keyboardPushText("n");
}

// A partner restarted between two probes answers at the volume level while
// the pane still lists the folder: every command that acts on the
// Macintosh pane (or copies into its folder) reads the pane again and is
// refused with a message, having done nothing.
TEST(StalePane, CommandsOnItAreRefusedAndThePaneReadAgain) {
  MacPartner partner;
  partner.file("Disk/Docs/note 561", "note");
  ASSERT_TRUE(partner.start());
  fs::path saved;
  std::string pc = enterPcFolder(partner, &saved);
  std::ofstream(pc + "/LOCAL.TXT") << "local";
  ASSERT_TRUE(beginHeadlessSession());
  setTeletypeCopyHooks();
  copyHooks.stopRequested = neverStop;
  char here[1] = "";
  logPcDirectory(here);
  keyboardWhenEmpty(answerNo);
  struct Case {
    int group;
    uint16_t pane;
    KeyCode key;
  } cases[] = {
      {0, MAC_PANE, 'E'}, {0, MAC_PANE, 'C'}, {0, MAC_PANE, 'V'}, {0, MAC_PANE, 'R'},
      {0, MAC_PANE, 'W'}, {1, MAC_PANE, 'C'}, {1, MAC_PANE, 'E'}, {0, PC_PANE, 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group ? "group " : "") + static_cast<char>(c.key) +
                 (c.pane == PC_PANE ? " on the PC pane" : ""));
    groupMode = c.group;
    activePane = MAC_PANE;
    logMacFolder("Disk:Docs:");
    ASSERT_STREQ(macPaneFolder, "Disk:Docs:");
    ASSERT_STREQ(macEntries[2].name, "note 561");
    macEntries[2].tagged = 1;
    barIndex = paneSavedBar[MAC_PANE] = 2;
    partner.stop();
    ASSERT_TRUE(partner.start());
    ASSERT_EQ(linkCheck(), 1);  // the probe: the partner answers, linkUp stays
    activePane = c.pane;
    if (c.pane == PC_PANE) {
      barIndex = static_cast<int16_t>(paneCount[PC_PANE] - 1);
      currentPcEntry = &pcEntries[barIndex];
      ASSERT_STREQ(currentPcEntry->name, "LOCAL.TXT");
    }
    awaited.clear();
    dispatchKey(c.key);
    EXPECT_EQ(resultCode, ERR_PANE_CHANGED);
    EXPECT_EQ(awaited, (std::vector<std::string>{
                           " The Macintosh folder has changed. Pane read again. Press any key..." +
                           std::string(12, ' ')}));
    EXPECT_STREQ(macPaneFolder, "");
    ASSERT_EQ(paneCount[MAC_PANE], 1);
    EXPECT_STREQ(macEntries[0].name, "Disk:");
    EXPECT_EQ(partner.contents("Disk/Docs/note 561"), "note");
    EXPECT_EQ(folderNames(pc), (std::vector<std::string>{"LOCAL.TXT"}));
    EXPECT_EQ(folderNames(partner.root + "/Disk"), (std::vector<std::string>{"Docs"}));
  }
  // A pane that is current goes on to the command: E asks its question.
  groupMode = 0;
  activePane = MAC_PANE;
  logMacFolder("Disk:Docs:");
  barIndex = 2;
  awaited.clear();
  dispatchKey('E');
  ASSERT_EQ(awaited.size(), 1u);
  EXPECT_EQ(awaited[0].substr(0, 21), "Ok to Erase note 561?");
  keyboardWhenEmpty(nullptr);
  setTeletypeCopyHooks();
  leavePcFolder(saved);
}

}  // namespace
