// The name index of the DOS file services: it answers as reading the
// directory would, and never answers for a directory that has changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_private.h"
#include "tests/platform/temp_drive.h"

namespace fs = std::filesystem;
using dosfs_private::indexAnswers;

namespace {

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// The folder of drive D: and the current directory.
class DosFsIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDriveCreate(&tempDrive, "dosfs-index");
    root = tempDrive.root;
    tempDriveMap(&tempDrive, 'D', root);
    tempDriveEnter(root);
  }
  void TearDown() override { tempDriveRemove(&tempDrive); }
  // Waits until the folders made so far count as unchanged long enough for
  // their indexes to be trusted.
  static void settle() {
    int ms = dosfs_private::INDEX_SETTLE_SECONDS * 1000 + 300;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  // The contents of the file a DOS name opens, "" when it does not open.
  static std::string contentsOf(const char* name) {
    int h;
    if (!dosOpen(name, DOS_OPEN_READ, &h)) return "";
    char buf[64];
    uint32_t got = 0;
    dosRead(h, buf, sizeof buf, &got);
    dosClose(h);
    return std::string(buf, got);
  }
  // What each name resolves to: its host path, the DOS name a find of it
  // gives and the contents of the file it opens.
  static std::vector<std::string> resolve(const std::vector<const char*>& names) {
    std::vector<std::string> out;
    for (const char* n : names) {
      char host[512];
      out.push_back(dosHostPath(n, host, sizeof host) ? host : "-");
      DosFindRecord r;
      out.push_back(dosFindFirst(n, DOS_ATTR_DIRECTORY, &r) ? r.name : "-");
      out.push_back(contentsOf(n));
    }
    return out;
  }
  TempDrive tempDrive;
  fs::path root;
};

TEST_F(DosFsIndex, AnswersAsReadingTheDirectoryDoes) {
  fs::create_directory(root / "Work Files");
  fs::path w = root / "Work Files";
  for (const char* h :
       {"README.TXT", "ReadMe.txt", "readme.txt", "Makefile", "MAKEFILe", "ANNUAL~1.TEX",
        "Annual Report.text", "Annual Review.text", "a.b.c", ".hidden", "x+y=z"})
    writeFile(w / h, h);
  fs::create_directory(w / "Long Folder Name");
  writeFile(w / "Long Folder Name" / "inner.txt", "inner");
  std::vector<const char*> names = {
      "D:\\WORKFI~1\\readme.txt",       "D:\\work files\\README~1.TXT",
      "D:\\Work Files\\readme~2.txt",   "D:\\WORKFI~1\\makefile",
      "D:\\WORKFI~1\\MAKEFI~1",         "D:\\WORKFI~1\\Makefile",
      "D:\\WORKFI~1\\ANNUAL~1.TEX",     "D:\\WORKFI~1\\annual~2.tex",
      "D:\\WORKFI~1\\ANNUAL~3.TEX",     "D:\\WORKFI~1\\annual review.TEXT",
      "D:\\WORKFI~1\\AB~1.C",           "D:\\WORKFI~1\\A.B.C",
      "D:\\WORKFI~1\\HIDDEN~1",         "D:\\WORKFI~1\\.hidden",
      "D:\\WORKFI~1\\X_Y_Z~1",          "D:\\WORKFI~1\\LONGFO~1\\INNER.TXT",
      "D:\\WORKFI~1\\long folder name", "D:\\WORKFI~1\\NOSUCH.TXT",
      "D:\\WORKFI~1\\NOSUCH~1",         "D:\\WORKFI~1\\readme.txt.",
      "Work Files/readme.txt"};
  uint32_t before = indexAnswers;
  std::vector<std::string> read = resolve(names);
  EXPECT_EQ(indexAnswers, before) << "a folder just made is read, not indexed";
  settle();
  std::vector<std::string> indexed = resolve(names);
  EXPECT_GT(indexAnswers, before);
  EXPECT_EQ(indexed, read);
  EXPECT_EQ(indexed[0], (w / "README.TXT").string());
  EXPECT_EQ(indexed[3 * 2 + 2], "readme.txt");
}

TEST_F(DosFsIndex, NeverAnswersForADirectoryThatChanged) {
  for (const char* d : {"added", "restored", "renamed", "swapped", "fresh", "links"})
    fs::create_directory(root / d);
  writeFile(root / "added" / "Report b.txt", "b");
  writeFile(root / "restored" / "Report b.txt", "b");
  writeFile(root / "renamed" / "Report x.txt", "x");
  writeFile(root / "swapped" / "Report s.txt", "old folder");
  writeFile(root / "fresh" / "Report f.txt", "new folder");
  writeFile(root / "links" / "Report b.txt", "b");
  fs::create_symlink(root / "target.txt", root / "links" / "Report a.txt");  // dangling: left out
  settle();

  // A sibling that sorts first takes the alias over, and a rename in the
  // same clock tick moves it on again.
  uint32_t before = indexAnswers;
  EXPECT_EQ(contentsOf("D:\\ADDED\\REPORT~1.TXT"), "b");
  EXPECT_GT(indexAnswers, before) << "a settled folder is indexed";
  writeFile(root / "added" / "Report a.txt", "a");
  EXPECT_EQ(contentsOf("D:\\ADDED\\REPORT~1.TXT"), "a");
  EXPECT_EQ(contentsOf("D:\\ADDED\\REPORT~2.TXT"), "b");
  fs::rename(root / "added" / "Report a.txt", root / "added" / "Report c.txt");
  EXPECT_EQ(contentsOf("D:\\ADDED\\REPORT~1.TXT"), "b");
  EXPECT_EQ(contentsOf("D:\\ADDED\\REPORT~2.TXT"), "a");
  EXPECT_EQ(contentsOf("D:\\ADDED\\report c.txt"), "a");

  // A sibling added and the folder's time set back to what it was, as
  // unpacking tools do (and as a coarse clock does within one tick).
  EXPECT_EQ(contentsOf("D:\\RESTORED\\REPORT~1.TXT"), "b");
  struct stat st;
  ASSERT_EQ(stat((root / "restored").c_str(), &st), 0);
  writeFile(root / "restored" / "Report a.txt", "a");
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "restored").c_str(), times, 0), 0);
  EXPECT_EQ(contentsOf("D:\\RESTORED\\REPORT~1.TXT"), "a");

  // A file renamed away and another made under its old name.
  EXPECT_EQ(contentsOf("D:\\RENAMED\\report x.txt"), "x");
  fs::rename(root / "renamed" / "Report x.txt", root / "renamed" / "Report y.txt");
  EXPECT_EQ(contentsOf("D:\\RENAMED\\report x.txt"), "");
  EXPECT_EQ(contentsOf("D:\\RENAMED\\REPORT~1.TXT"), "x");
  writeFile(root / "renamed" / "Report x.txt", "new x");
  EXPECT_EQ(contentsOf("D:\\RENAMED\\report x.txt"), "new x");
  EXPECT_EQ(contentsOf("D:\\RENAMED\\REPORT~1.TXT"), "new x");

  // The folder itself replaced by another under its name.
  EXPECT_EQ(contentsOf("D:\\SWAPPED\\REPORT~1.TXT"), "old folder");
  fs::rename(root / "swapped", root / "old");
  fs::rename(root / "fresh", root / "swapped");
  EXPECT_EQ(contentsOf("D:\\SWAPPED\\REPORT~1.TXT"), "new folder");

  // A link whose target appears elsewhere: the folder is unchanged, yet the
  // link now counts and takes the first alias.
  EXPECT_EQ(contentsOf("D:\\LINKS\\REPORT~1.TXT"), "b");
  writeFile(root / "target.txt", "a");
  EXPECT_EQ(contentsOf("D:\\LINKS\\REPORT~1.TXT"), "a");
  EXPECT_EQ(contentsOf("D:\\LINKS\\REPORT~2.TXT"), "b");
}

}  // namespace
