// The ground of the tests that move files against the real macpartner: the
// folder "pc" beside the partner's root as the current DOS directory, the
// headless screen with the buffers and the factory settings, the names in a
// folder and the screen's rows as text. PcFolderTest is the fixture made of
// them, with the volume "Disk" served.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "partner_link.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "screen/textscreen.h"

// Makes the folder "pc" in the partner's folder, enters it (the directory
// before kept in saved) and maps the DOS drives anew; returns its path.
inline std::string enterPcFolder(const MacPartner& partner, fs::path* saved) {
  std::string pc = partner.dir + "/pc";
  fs::create_directory(pc);
  *saved = fs::current_path();
  fs::current_path(pc);
  dosInitDrives();
  return pc;
}
// Back to the directory before, the DOS drives mapped anew.
inline void leavePcFolder(const fs::path& saved) {
  fs::current_path(saved);
  dosInitDrives();
}
// The headless screen, the buffers and the factory settings; false when the
// buffers cannot be had.
inline bool beginHeadlessSession() {
  headlessBegin();
  detectVideo();
  if (!allocateBuffers()) return false;
  settingsFactoryValues(&settings);
  return true;
}

// The names in the folder, sorted; those beginning with "." left out unless
// hidden is set.
inline std::vector<std::string> folderNames(const std::string& folder, bool hidden = false) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (hidden || n[0] != '.') names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One screen row, trailing blanks cut.
inline std::string screenRow(int r) {
  std::string text = headlessRowText(r);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
// Rows 0-23, trailing blanks cut, one line each.
inline std::string screenRows() {
  std::string s;
  for (int row = 0; row < 24; ++row) s += screenRow(row) + "\n";
  return s;
}

class PcFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    partner.folder("Disk");
    pc = enterPcFolder(partner, &saved);
    ASSERT_TRUE(beginHeadlessSession());
  }
  void TearDown() override {
    settingsFactoryValues(&settings);
    leavePcFolder(saved);
  }

  void pcWrite(const std::string& name, const std::string& contents) {
    std::ofstream(pc + "/" + name, std::ios::binary) << contents;
  }
  // The names in the volume, sidecars and the partner's own files left out.
  std::vector<std::string> macNames() { return folderNames(partner.root + "/Disk"); }

  MacPartner partner;
  std::string pc;
  fs::path saved;
};

using Strings = std::vector<std::string>;
