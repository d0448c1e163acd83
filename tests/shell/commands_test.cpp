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

}  // namespace
