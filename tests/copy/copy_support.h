// The copy against the real macpartner on a pseudo-terminal: the fixture of
// pc_folder.h (the volume "Disk", the PC folder as the current DOS
// directory, the headless screen, factory settings) with ztmac's copy hooks.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../link/pc_folder.h"
#include "copy/copyone.h"
#include "copy/copyscreen.h"
#include "files/lists.h"
#include "link/copyhooks.h"
#include "link/requests.h"
#include "link/transfer.h"
#include "platform/dosfs.h"
#include "platform/keyboard.h"
#include "screen/teletype.h"

class CopyTest : public PcFolderTest {
 protected:
  void SetUp() override {
    PcFolderTest::SetUp();
    if (HasFatalFailure()) return;
    setTeletypeCopyHooks();
  }
  void TearDown() override {
    dosClearInjectedErrors();
    dosSetCriticalHandler(nullptr);
    setTeletypeCopyHooks();
    PcFolderTest::TearDown();
  }
  // Starts the partner with the options, opens COM1 and enters "Disk".
  void link(const std::vector<std::string>& options = {}) {
    ASSERT_TRUE(partner.start(options));
    openCom1();
    ASSERT_EQ(changeMacFolder("Disk:"), 1) << resultCode;
    linkUp = 1;
  }

  // Copies the Macintosh file to the PC as the group copy does (no prompt).
  int receive(const std::string& name) {
    listMacFolder();
    activePane = MAC_PANE;
    barIndex = -1;
    for (int i = 0; i < paneCount[MAC_PANE]; ++i) {
      if (name == macEntries[i].name) barIndex = static_cast<int16_t>(i);
    }
    EXPECT_GE(barIndex, 0) << name << " is not listed";
    return copyOneFile(1);
  }
  // Copies the PC file (its DOS name) to the Macintosh.
  int send(const std::string& name) {
    char here[1] = "";
    listPcDirectory(here);
    activePane = PC_PANE;
    barIndex = -1;
    for (int i = 0; i < paneCount[PC_PANE]; ++i) {
      if (name == pcEntries[i].name) barIndex = static_cast<int16_t>(i);
    }
    EXPECT_GE(barIndex, 0) << name << " is not listed";
    currentPcEntry = &pcEntries[barIndex < 0 ? 0 : barIndex];
    return copyOneFile(1);
  }

  std::string pcRead(const std::string& name) {
    std::ifstream in(pc + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool pcHas(const std::string& name) { return fs::exists(pc + "/" + name); }
  std::vector<std::string> pcNames() { return folderNames(pc, true); }
  // The teletype rows 0-23, trailing blanks cut, one line each.
  std::string teletype() { return screenRows(); }
};

// The bytes of hexadecimal pairs ("41 0D 0A").
inline std::string hexBytes(const char* text) {
  std::string out;
  std::istringstream in(text);
  for (std::string pair; in >> pair;) out += static_cast<char>(std::stoi(pair, nullptr, 16));
  return out;
}
