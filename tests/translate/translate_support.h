// A temporary folder mapped as drive D: with D:\WORK current and D:\BIN the
// only PATH element; the settings and the translator table come back
// afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings.h"
#include "core/state.h"
#include "platform/dosfs.h"
#include "tests/platform/temp_drive.h"
#include "translate/translators.h"

namespace translatetest {

namespace fs = std::filesystem;

// Binary mode keeps CR LF, a lone CR or Ctrl-Z exactly as given. The stream is a temporary, so the
// file is closed and complete when the function returns.
inline void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TranslateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "translate");
    root = tempDrive.root;
    work = root / "work";
    bin = root / "bin";
    fs::create_directories(work);
    fs::create_directories(bin);
    // Copied into a string because the later setenv may invalidate the pointer getenv returned.
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    tempDriveMap(&tempDrive, 'D', root);
    setenv("PATH", bin.c_str(), 1);
    tempDriveEnter(work);
    // Derived fixtures call this SetUp first, so whatever they or a test then put into settings is
    // undone by TearDown.
    savedSettings = settings;
  }
  void TearDown() override {
    settings = savedSettings;
    setenv("PATH", savedPath.c_str(), 1);
    tempDriveRemove(&tempDrive);
    // Only the count is cleared; loops bounded by it then see no entries.
    translatorCount = 0;
  }
  TempDrive tempDrive;
  fs::path root, work, bin;
  std::string savedPath;
  SettingsBlock savedSettings;
};

}  // namespace translatetest
