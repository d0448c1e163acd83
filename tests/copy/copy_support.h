// The copy against the real macpartner on a pseudo-terminal: a temporary
// root with the volume "Disk" and a temporary PC folder as the current DOS
// directory, the headless screen, ztmac's copy hooks and factory settings.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "copy/copyone.h"
#include "copy/copyscreen.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/lists.h"
#include "link/copyhooks.h"
#include "link/requests.h"
#include "link/transfer.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "screen/teletype.h"
#include "screen/textscreen.h"
#include "../link/partner_link.h"

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    partner.folder("Disk");
    pc = partner.dir + "/pc";
    fs::create_directory(pc);
    saved = fs::current_path();
    fs::current_path(pc);
    dosInitDrives();
    headlessBegin();
    detectVideo();
    ASSERT_TRUE(allocateBuffers());
    settingsFactoryValues(&settings);
    setTeletypeCopyHooks();
  }
  void TearDown() override {
    dosClearInjectedErrors();
    dosSetCriticalHandler(nullptr);
    settingsFactoryValues(&settings);
    setTeletypeCopyHooks();
    fs::current_path(saved);
    dosInitDrives();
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

  void pcWrite(const std::string& name, const std::string& contents) {
    std::ofstream(pc + "/" + name, std::ios::binary) << contents;
  }
  std::string pcRead(const std::string& name) {
    std::ifstream in(pc + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool pcHas(const std::string& name) { return fs::exists(pc + "/" + name); }
  // The names in the volume, sidecars and the partner's own files left out.
  std::vector<std::string> macNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(partner.root + "/Disk")) {
      std::string n = e.path().filename().string();
      if (n[0] != '.') names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> pcNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(pc)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The teletype rows 0-23, trailing blanks cut, one line each.
  std::string teletype() {
    std::string s;
    for (int row = 0; row < 24; ++row) {
      std::string r = headlessRowText(row);
      r.erase(r.find_last_not_of(' ') + 1);
      s += r + "\n";
    }
    return s;
  }

  MacPartner partner;
  std::string pc;
  fs::path saved;
};

// The bytes of hexadecimal pairs ("41 0D 0A").
inline std::string hexBytes(const char* text) {
  std::string out;
  std::istringstream in(text);
  for (std::string pair; in >> pair;) out += static_cast<char>(std::stoi(pair, nullptr, 16));
  return out;
}

using Strings = std::vector<std::string>;
