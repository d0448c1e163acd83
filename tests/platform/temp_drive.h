// A temporary folder that stands as DOS drives in a test: drives mapped to
// it or to folders in it (ZTMAC_DRIVE_x), the working directory inside it;
// at the end the working directory, the mapping and the disk as they were.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/dosfs.h"

struct TempDrive {
  std::filesystem::path root;   // the folder, by its real path
  std::filesystem::path saved;  // the working directory before
  std::string letters;          // the drives mapped
};

// Makes a new folder /tmp/NAME-XXXXXX and remembers the working directory.
inline void tempDriveCreate(TempDrive* d, const char* name) {
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  ASSERT_NE(made, nullptr) << pattern;
  d->root = std::filesystem::canonical(made);
  d->saved = std::filesystem::current_path();
  d->letters.clear();
}

inline std::string tempDriveVariable(char letter) { return std::string("ZTMAC_DRIVE_") + letter; }

// Maps drive letter (A-G) to folder; the DOS services see it from the next
// tempDriveEnter on.
inline void tempDriveMap(TempDrive* d, char letter, const std::filesystem::path& folder) {
  setenv(tempDriveVariable(letter).c_str(), folder.c_str(), 1);
  d->letters += letter;
}

// Makes dir the working directory and has the DOS services read the drive
// mapping and their current drive and directory anew.
inline void tempDriveEnter(const std::filesystem::path& dir) {
  std::filesystem::current_path(dir);
  dosInitDrives();
}

// Back in the working directory of before; removes the folder and the
// drives mapped, and has the DOS services read the mapping anew.
inline void tempDriveRemove(TempDrive* d) {
  std::filesystem::current_path(d->saved);
  std::filesystem::remove_all(d->root);
  for (char letter : d->letters) unsetenv(tempDriveVariable(letter).c_str());
  d->letters.clear();
  dosInitDrives();
}
