// Replacing a file through a hidden file beside it, on real temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// Exercises replacing a file in two steps: a handle from dosCreateReplacement collects the new
// bytes in a second host file, and the old name changes content at dosCommitReplacement. The
// fixture maps a temporary folder as D: and enters it, start() opens and fills a replacement, and
// hostNames() and readFile() look at the result from the host side, past the DOS layer. The handle
// then ends by commit, discard, close or a fatal signal, and the tests compare the names and bytes
// that remain.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Replacement : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "dosrepl");
    root = tempDrive.root;
    tempDriveMap(&tempDrive, 'D', root);
    tempDriveEnter(root);
  }
  void TearDown() override { tempDriveRemove(&tempDrive); }
  std::vector<std::string> hostNames(const fs::path& dir) {
    std::vector<std::string> names;
    // The iterator gives entries in no fixed order and includes dot files, so a leftover hidden
    // file shows up here, and the sort makes lists comparable.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Creates the replacement of name and writes text into it.
  int start(const char* name, const std::string& text) {
    int handle = 0;
    uint32_t written = 0;
    // ASSERT_* needs a function returning void, so a failed create is recorded here and the caller
    // goes on with handle 0.
    EXPECT_EQ(dosCreateReplacement(name, &handle), 1) << dosError;
    EXPECT_EQ(dosWrite(handle, text.data(), static_cast<uint32_t>(text.size()), &written), 1);
    return handle;
  }
  TempDrive tempDrive;
  fs::path root;
};

using Names = std::vector<std::string>;

TEST_F(Replacement, TheOldFileStaysUntilTheCommit) {
  std::ofstream(root / "OLD.TXT") << "old";
  fs::permissions(root / "OLD.TXT", fs::perms(0640));
  int handle = start("OLD.TXT", "new bytes");
  // Hidden from the DOS side, the old file untouched.
  DosFindRecord r;
  ASSERT_EQ(dosFindFirst("*.*", 0, &r), 1);
  EXPECT_STREQ(r.name, "OLD.TXT");
  EXPECT_EQ(dosFindNext(&r), 0);
  ASSERT_EQ(dosFindFirst("*.*", DOS_ATTR_HIDDEN, &r), 1);
  EXPECT_EQ(readFile(root / "OLD.TXT"), "old");
  // Two names: OLD.TXT and the file that holds the new bytes until the commit.
  EXPECT_EQ(hostNames(root).size(), 2u);
  // The date word is (year - 1980) << 9 | month << 5 | day, here 4 March 2000 at midnight. Set
  // before the commit, it has to reach the file that ends up under the old name.
  ASSERT_EQ(dosSetFileStamp(handle, 0, (20 << 9) | (3 << 5) | 4), 1);
  ASSERT_EQ(dosCommitReplacement(handle), 1);
  EXPECT_EQ(hostNames(root), Names{"OLD.TXT"});
  EXPECT_EQ(readFile(root / "OLD.TXT"), "new bytes");
  struct stat st;
  ASSERT_EQ(stat((root / "OLD.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtime, dosHostTimeFromStamp(0, (20 << 9) | (3 << 5) | 4));
  // A successful commit also ends the handle, so using it again is an error.
  EXPECT_EQ(dosCommitReplacement(handle), 0);
  EXPECT_EQ(dosError, DOS_ERR_INVALID_HANDLE);
}

TEST_F(Replacement, TheNewFileKeepsThePermissionsButNoSetIdOrStickyBit) {
  struct Case {
    // 04000, 02000 and 01000 are set-user-ID, set-group-ID and sticky; the lower nine bits pass
    // through, so 06777 becomes 0777.
    unsigned before, after;
  } cases[] = {{04755, 0755}, {02750, 0750}, {01644, 0644}, {06777, 0777}, {0600, 0600}};
  for (const Case& c : cases) {
    std::ofstream(root / "TOOL") << "old";
    // The umask cuts the mode a new file gets, so the exact bits are set afterwards.
    ASSERT_EQ(chmod((root / "TOOL").c_str(), c.before), 0);
    ASSERT_EQ(dosCommitReplacement(start("TOOL", "new")), 1);
    struct stat st;
    ASSERT_EQ(stat((root / "TOOL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
    EXPECT_EQ(readFile(root / "TOOL"), "new");
  }
}

TEST_F(Replacement, DiscardOrCloseLeavesTheFolderAsItWas) {
  std::ofstream(root / "OLD.TXT") << "old";
  for (int viaClose = 0; viaClose < 2; ++viaClose) {
    for (const char* name : {"OLD.TXT", "NEW.TXT"}) {
      int handle = start(name, "new bytes");
      // Closing without a commit counts as a discard. For NEW.TXT this also shows that the name
      // does not appear before the commit.
      EXPECT_EQ(viaClose ? dosClose(handle) : dosDiscardReplacement(handle), 1);
      EXPECT_EQ(hostNames(root), Names{"OLD.TXT"}) << name << viaClose;
      EXPECT_EQ(readFile(root / "OLD.TXT"), "old");
    }
  }
  // A plain handle is no replacement.
  int plain = 0;
  ASSERT_EQ(dosOpen("OLD.TXT", DOS_OPEN_READ, &plain), 1);
  EXPECT_EQ(dosCommitReplacement(plain), 0);
  EXPECT_EQ(dosDiscardReplacement(plain), 0);
  // The two refusals must leave the plain handle open, or this close would fail.
  EXPECT_EQ(dosClose(plain), 1);
  EXPECT_EQ(readFile(root / "OLD.TXT"), "old");
}

TEST_F(Replacement, RefusesWhatDosCreateRefusesAndFollowsALink) {
  std::ofstream(root / "RO.TXT") << "ro";
  fs::permissions(root / "RO.TXT", fs::perms(0444));
  fs::create_directory(root / "SUB");
  int handle = 0;
  for (const char* name : {"RO.TXT", "SUB"}) {
    EXPECT_EQ(dosCreateReplacement(name, &handle), 0) << name;
    EXPECT_EQ(dosError, DOS_ERR_ACCESS_DENIED) << name;
  }
  EXPECT_EQ(dosCreateReplacement("NOWHERE\\X.TXT", &handle), 0);
  EXPECT_EQ(dosError, DOS_ERR_PATH_NOT_FOUND);
  // A link keeps pointing at the file, which is the one replaced.
  std::ofstream(root / "SUB" / "REAL.TXT") << "old";
  // The target is relative to the link's own folder, so it means SUB/REAL.TXT under the root.
  fs::create_symlink("SUB/REAL.TXT", root / "LINK.TXT");
  ASSERT_EQ(dosCommitReplacement(start("LINK.TXT", "via link")), 1);
  EXPECT_TRUE(fs::is_symlink(root / "LINK.TXT"));
  EXPECT_EQ(readFile(root / "SUB" / "REAL.TXT"), "via link");
  EXPECT_EQ(hostNames(root / "SUB"), Names{"REAL.TXT"});
}

TEST_F(Replacement, ASignalThatEndsTheProgramDeletesIt) {
  std::ofstream(root / "OLD.TXT") << "old";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int handle = 0;
    uint32_t written = 0;
    if (!dosCreateReplacement("OLD.TXT", &handle) || !dosWrite(handle, "new", 3, &written))
      _exit(2);
    raise(SIGTERM);
    // Reached only if the signal did not end the child. _exit also skips the fixture's teardown,
    // which would delete the folder the parent still checks.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  // Whatever deletes the file must still let the process die of SIGTERM itself, not exit normally.
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(hostNames(root), Names{"OLD.TXT"});
  EXPECT_EQ(readFile(root / "OLD.TXT"), "old");
}

}  // namespace
