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
#include "translate/translators.h"

namespace translatetest {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& p, const std::string& text) {
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read at once. Binary mode keeps CR and LF as given.
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TranslateFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/translate-XXXXXX";
    // Links in the temporary path are resolved, so root has the form the system reports for the
    // current folder.
    root = fs::canonical(mkdtemp(tmpl));
    work = root / "work";
    bin = root / "bin";
    fs::create_directories(work);
    fs::create_directories(bin);
    saved = fs::current_path();
    // An unset PATH is saved as an empty string, and TearDown then sets it empty.
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("ZTMAC_DRIVE_D", root.c_str(), 1);
    setenv("PATH", bin.c_str(), 1);
    fs::current_path(work);
    dosInitDrives();
    savedSettings = settings;
  }
  void TearDown() override {
    settings = savedSettings;
    setenv("PATH", savedPath.c_str(), 1);
    // The process leaves the work folder before it is deleted; otherwise its current folder would
    // no longer exist.
    fs::current_path(saved);
    fs::remove_all(root);
    unsetenv("ZTMAC_DRIVE_D");
    dosInitDrives();
    // Only the count is reset: old entries stay in translatorTable, but loops bounded by the count
    // skip them.
    translatorCount = 0;
  }
  fs::path root, work, bin, saved;
  std::string savedPath;
  SettingsBlock savedSettings;
};

}  // namespace translatetest
